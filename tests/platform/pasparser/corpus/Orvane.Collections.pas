unit Orvane.Collections;

{ Generic containers used across the tool set. (* Both comment kinds may
  hold each other: this one holds a parenthesis comment. *) }

(* And this one holds a { brace comment } inside. *)

interface

uses
  System.SysUtils,
  System.Classes,
  System.Generics.Defaults;

type
  EListIndexError = class(Exception);

  TPredicate<T> = reference to function(const Item: T): Boolean;
  TAction<T> = reference to procedure(const Item: T);
  TConverter<TIn, TOut> = reference to function(const Value: TIn): TOut;

  IEnumeratorOf<T> = interface
    ['{6B0A1E44-2C33-4B9F-9D31-5A1B7C5D2E10}']
    function GetCurrent: T;
    function MoveNext: Boolean;
    property Current: T read GetCurrent;
  end;

  IReadOnlyListOf<T> = interface
    ['{0C1D7F5E-9E1B-4F43-8D1E-46C4A3A0B4C2}']
    function GetCount: Integer;
    function GetItem(Index: Integer): T;
    function GetEnumerator: IEnumeratorOf<T>;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: T read GetItem; default;
  end;

  TOrvaneList<T> = class(TInterfacedObject, IReadOnlyListOf<T>)
  public type
    TEnumerator = class(TInterfacedObject, IEnumeratorOf<T>)
    private
      FList: TOrvaneList<T>;
      FIndex: Integer;
    public
      constructor Create(const AList: TOrvaneList<T>);
      function GetCurrent: T;
      function MoveNext: Boolean;
    end;
  private const
    DefaultCapacity = 4;
    GrowthFactor: Integer = 2;
  private
    FItems: TArray<T>;
    FCount: Integer;
    FComparer: IComparer<T>;
    FOnChange: TNotifyEvent;
    procedure Grow(MinCapacity: Integer);
    procedure CheckIndex(Index: Integer); inline;
    function GetCapacity: Integer;
    procedure SetCapacity(const Value: Integer);
  protected
    procedure Changed; virtual;
  public
    constructor Create; overload;
    constructor Create(const AComparer: IComparer<T>); overload;
    destructor Destroy; override;
    function Add(const Item: T): Integer;
    procedure Insert(Index: Integer; const Item: T);
    procedure Delete(Index: Integer);
    procedure Clear;
    function IndexOf(const Item: T): Integer;
    function Contains(const Item: T): Boolean;
    function Where(const Predicate: TPredicate<T>): TOrvaneList<T>;
    function Map<TOut>(const Converter: TConverter<T, TOut>): TOrvaneList<TOut>;
    procedure ForEach(const Action: TAction<T>);
    procedure Sort;
    function ToArray: TArray<T>;
    function GetCount: Integer;
    function GetItem(Index: Integer): T;
    procedure SetItem(Index: Integer; const Value: T);
    function GetEnumerator: IEnumeratorOf<T>;
    property Count: Integer read FCount;
    property Capacity: Integer read GetCapacity write SetCapacity;
    property Items[Index: Integer]: T read GetItem write SetItem; default;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  TOrvaneObjectList<T: class> = class(TOrvaneList<T>)
  private
    FOwnsObjects: Boolean;
  protected
    procedure Changed; override;
  public
    constructor Create(AOwnsObjects: Boolean = True); reintroduce;
    destructor Destroy; override;
    property OwnsObjects: Boolean read FOwnsObjects write FOwnsObjects;
  end;

  TPair<TKey, TValue> = record
    Key: TKey;
    Value: TValue;
    constructor Create(const AKey: TKey; const AValue: TValue);
  end;

  TOrvaneDictionary<TKey, TValue> = class
  private type
    TBucket = record
      HashCode: Integer;
      Key: TKey;
      Value: TValue;
    end;
    TBucketArray = array of TBucket;
  private
    FBuckets: TBucketArray;
    FCount: Integer;
    FGrowThreshold: Integer;
    FKeyComparer: IEqualityComparer<TKey>;
    function Hash(const Key: TKey): Integer;
    function FindBucket(const Key: TKey; HashCode: Integer): Integer;
    procedure Rehash(NewCapacity: Integer);
  public
    constructor Create(const AComparer: IEqualityComparer<TKey> = nil);
    procedure AddOrSetValue(const Key: TKey; const Value: TValue);
    function TryGetValue(const Key: TKey; out Value: TValue): Boolean;
    function ContainsKey(const Key: TKey): Boolean;
    procedure Remove(const Key: TKey);
    function Keys: TArray<TKey>;
    property Count: Integer read FCount;
  end;

  TListHelpers = class sealed
  public
    class function Sum(const List: TOrvaneList<Integer>): Int64; static;
    class function Join(const List: TOrvaneList<string>; const Separator: string = ', '): string; static;
    class function Range(Low, High: Integer): TOrvaneList<Integer>; static;
  end;

function EmptyIntegers: TArray<Integer>;

implementation

uses
  System.Math;

resourcestring
  SIndexOutOfRange = 'Index %d out of range (0..%d)';
  SDuplicateKey = 'Duplicate key';

{ TOrvaneList<T>.TEnumerator }

constructor TOrvaneList<T>.TEnumerator.Create(const AList: TOrvaneList<T>);
begin
  inherited Create;
  FList := AList;
  FIndex := -1;
end;

function TOrvaneList<T>.TEnumerator.GetCurrent: T;
begin
  Result := FList.FItems[FIndex];
end;

function TOrvaneList<T>.TEnumerator.MoveNext: Boolean;
begin
  Inc(FIndex);
  Result := FIndex < FList.Count;
end;

{ TOrvaneList<T> }

constructor TOrvaneList<T>.Create;
begin
  Create(TComparer<T>.Default);
end;

constructor TOrvaneList<T>.Create(const AComparer: IComparer<T>);
begin
  inherited Create;
  FComparer := AComparer;
  if FComparer = nil then
    FComparer := TComparer<T>.Default;
  SetLength(FItems, DefaultCapacity);
end;

destructor TOrvaneList<T>.Destroy;
begin
  Clear;
  inherited;
end;

procedure TOrvaneList<T>.Grow(MinCapacity: Integer);
var
  NewCapacity: Integer;
begin
  NewCapacity := Length(FItems);
  if NewCapacity = 0 then
    NewCapacity := DefaultCapacity;
  while NewCapacity < MinCapacity do
    NewCapacity := NewCapacity * GrowthFactor;
  SetLength(FItems, NewCapacity);
end;

procedure TOrvaneList<T>.CheckIndex(Index: Integer);
begin
  if (Index < 0) or (Index >= FCount) then
    raise EListIndexError.CreateResFmt(@SIndexOutOfRange, [Index, FCount - 1]);
end;

function TOrvaneList<T>.GetCapacity: Integer;
begin
  Result := Length(FItems);
end;

procedure TOrvaneList<T>.SetCapacity(const Value: Integer);
begin
  if Value < FCount then
    raise EArgumentOutOfRangeException.Create('Capacity');
  SetLength(FItems, Value);
end;

procedure TOrvaneList<T>.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

function TOrvaneList<T>.Add(const Item: T): Integer;
begin
  if FCount = Length(FItems) then
    Grow(FCount + 1);
  FItems[FCount] := Item;
  Result := FCount;
  Inc(FCount);
  Changed;
end;

procedure TOrvaneList<T>.Insert(Index: Integer; const Item: T);
var
  I: Integer;
begin
  if (Index < 0) or (Index > FCount) then
    raise EListIndexError.CreateResFmt(@SIndexOutOfRange, [Index, FCount]);
  if FCount = Length(FItems) then
    Grow(FCount + 1);
  for I := FCount downto Index + 1 do
    FItems[I] := FItems[I - 1];
  FItems[Index] := Item;
  Inc(FCount);
  Changed;
end;

procedure TOrvaneList<T>.Delete(Index: Integer);
begin
  CheckIndex(Index);
  Dec(FCount);
  if Index < FCount then
    for var I := Index to FCount - 1 do
      FItems[I] := FItems[I + 1];
  FItems[FCount] := Default(T);
  Changed;
end;

procedure TOrvaneList<T>.Clear;
begin
  for var I := 0 to FCount - 1 do
    FItems[I] := Default(T);
  FCount := 0;
  Changed;
end;

function TOrvaneList<T>.IndexOf(const Item: T): Integer;
begin
  for Result := 0 to FCount - 1 do
    if FComparer.Compare(FItems[Result], Item) = 0 then
      Exit;
  Result := -1;
end;

function TOrvaneList<T>.Contains(const Item: T): Boolean;
begin
  Result := IndexOf(Item) >= 0;
end;

function TOrvaneList<T>.Where(const Predicate: TPredicate<T>): TOrvaneList<T>;
var
  Item: T;
begin
  Result := TOrvaneList<T>.Create(FComparer);
  try
    for Item in ToArray do
      if Predicate(Item) then
        Result.Add(Item);
  except
    Result.Free;
    raise;
  end;
end;

function TOrvaneList<T>.Map<TOut>(const Converter: TConverter<T, TOut>): TOrvaneList<TOut>;
begin
  Result := TOrvaneList<TOut>.Create;
  for var I := 0 to FCount - 1 do
    Result.Add(Converter(FItems[I]));
end;

procedure TOrvaneList<T>.ForEach(const Action: TAction<T>);
var
  I: Integer;
begin
  for I := 0 to FCount - 1 do
    Action(FItems[I]);
end;

procedure TOrvaneList<T>.Sort;
var
  I, J: Integer;
  Temp: T;
begin
  // A plain insertion sort: lists here stay small.
  for I := 1 to FCount - 1 do
  begin
    Temp := FItems[I];
    J := I - 1;
    while (J >= 0) and (FComparer.Compare(FItems[J], Temp) > 0) do
    begin
      FItems[J + 1] := FItems[J];
      Dec(J);
    end;
    FItems[J + 1] := Temp;
  end;
  Changed;
end;

function TOrvaneList<T>.ToArray: TArray<T>;
begin
  SetLength(Result, FCount);
  if FCount > 0 then
    TArray.Copy<T>(FItems, Result, FCount);
end;

function TOrvaneList<T>.GetCount: Integer;
begin
  Result := FCount;
end;

function TOrvaneList<T>.GetItem(Index: Integer): T;
begin
  CheckIndex(Index);
  Result := FItems[Index];
end;

procedure TOrvaneList<T>.SetItem(Index: Integer; const Value: T);
begin
  CheckIndex(Index);
  FItems[Index] := Value;
  Changed;
end;

function TOrvaneList<T>.GetEnumerator: IEnumeratorOf<T>;
begin
  Result := TEnumerator.Create(Self);
end;

{ TOrvaneObjectList<T> }

constructor TOrvaneObjectList<T>.Create(AOwnsObjects: Boolean);
begin
  inherited Create;
  FOwnsObjects := AOwnsObjects;
end;

destructor TOrvaneObjectList<T>.Destroy;
begin
  if FOwnsObjects then
    for var I := 0 to Count - 1 do
      Items[I].Free;
  inherited Destroy;
end;

procedure TOrvaneObjectList<T>.Changed;
begin
  inherited;
end;

{ TPair<TKey, TValue> }

constructor TPair<TKey, TValue>.Create(const AKey: TKey; const AValue: TValue);
begin
  Key := AKey;
  Value := AValue;
end;

{ TOrvaneDictionary<TKey, TValue> }

constructor TOrvaneDictionary<TKey, TValue>.Create(const AComparer: IEqualityComparer<TKey>);
begin
  inherited Create;
  if AComparer <> nil then
    FKeyComparer := AComparer
  else
    FKeyComparer := TEqualityComparer<TKey>.Default;
  Rehash(8);
end;

function TOrvaneDictionary<TKey, TValue>.Hash(const Key: TKey): Integer;
begin
  Result := FKeyComparer.GetHashCode(Key) and $7FFFFFFF;
end;

function TOrvaneDictionary<TKey, TValue>.FindBucket(const Key: TKey; HashCode: Integer): Integer;
var
  Start: Integer;
begin
  Result := HashCode and (Length(FBuckets) - 1);
  Start := Result;
  repeat
    if FBuckets[Result].HashCode = -1 then
      Exit;
    if (FBuckets[Result].HashCode = HashCode) and FKeyComparer.Equals(FBuckets[Result].Key, Key) then
      Exit;
    Result := (Result + 1) and (Length(FBuckets) - 1);
  until Result = Start;
  Result := -1;
end;

procedure TOrvaneDictionary<TKey, TValue>.Rehash(NewCapacity: Integer);
var
  Old: TBucketArray;
  I, Index: Integer;
begin
  Old := FBuckets;
  SetLength(FBuckets, NewCapacity);
  for I := 0 to High(FBuckets) do
    FBuckets[I].HashCode := -1;
  FGrowThreshold := NewCapacity * 3 div 4;
  for I := 0 to High(Old) do
    if Old[I].HashCode <> -1 then
    begin
      Index := FindBucket(Old[I].Key, Old[I].HashCode);
      FBuckets[Index] := Old[I];
    end;
end;

procedure TOrvaneDictionary<TKey, TValue>.AddOrSetValue(const Key: TKey; const Value: TValue);
var
  HashCode, Index: Integer;
begin
  if FCount >= FGrowThreshold then
    Rehash(Length(FBuckets) * 2);
  HashCode := Hash(Key);
  Index := FindBucket(Key, HashCode);
  if FBuckets[Index].HashCode = -1 then
  begin
    FBuckets[Index].HashCode := HashCode;
    FBuckets[Index].Key := Key;
    Inc(FCount);
  end;
  FBuckets[Index].Value := Value;
end;

function TOrvaneDictionary<TKey, TValue>.TryGetValue(const Key: TKey; out Value: TValue): Boolean;
var
  Index: Integer;
begin
  Index := FindBucket(Key, Hash(Key));
  Result := (Index >= 0) and (FBuckets[Index].HashCode <> -1);
  if Result then
    Value := FBuckets[Index].Value
  else
    Value := Default(TValue);
end;

function TOrvaneDictionary<TKey, TValue>.ContainsKey(const Key: TKey): Boolean;
var
  Dummy: TValue;
begin
  Result := TryGetValue(Key, Dummy);
end;

procedure TOrvaneDictionary<TKey, TValue>.Remove(const Key: TKey);
var
  Index: Integer;
  Keep: TArray<TBucket>;
begin
  Index := FindBucket(Key, Hash(Key));
  if (Index < 0) or (FBuckets[Index].HashCode = -1) then
    Exit;
  FBuckets[Index].HashCode := -1;
  Dec(FCount);
  Keep := Copy(FBuckets);
  Rehash(Length(FBuckets));
  for var B in Keep do
    if B.HashCode <> -1 then
      AddOrSetValue(B.Key, B.Value);
end;

function TOrvaneDictionary<TKey, TValue>.Keys: TArray<TKey>;
var
  I, N: Integer;
begin
  SetLength(Result, FCount);
  N := 0;
  for I := 0 to High(FBuckets) do
    if FBuckets[I].HashCode <> -1 then
    begin
      Result[N] := FBuckets[I].Key;
      Inc(N);
    end;
end;

{ TListHelpers }

class function TListHelpers.Sum(const List: TOrvaneList<Integer>): Int64;
begin
  Result := 0;
  List.ForEach(
    procedure(const Item: Integer)
    begin
      Inc(Result, Item);
    end);
end;

class function TListHelpers.Join(const List: TOrvaneList<string>; const Separator: string): string;
var
  Builder: TStringBuilder;
begin
  Builder := TStringBuilder.Create;
  try
    for var I := 0 to List.Count - 1 do
    begin
      if I > 0 then
        Builder.Append(Separator);
      Builder.Append(List[I]);
    end;
    Result := Builder.ToString;
  finally
    Builder.Free;
  end;
end;

class function TListHelpers.Range(Low, High: Integer): TOrvaneList<Integer>;
begin
  Result := TOrvaneList<Integer>.Create;
  for var I: Integer := Low to High do
    Result.Add(I);
end;

function EmptyIntegers: TArray<Integer>;
begin
  Result := nil;
end;

end.
