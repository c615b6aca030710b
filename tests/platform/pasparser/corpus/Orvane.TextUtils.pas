unit Orvane.TextUtils;

{$WARN SYMBOL_PLATFORM OFF}
{$R-,Q-}

interface

uses
  System.SysUtils, System.Classes, System.Character;

const
  CRLF = #13#10;
  Tab = #9;
  NoBreakSpace = #$00A0;
  Bullet = #$2022' ';
  Quote = '''';
  Apostrophes = 'It''s the user''s file';
  Mixed = 'Line one'#13#10'Line two'#10'Line three';
  Empty = '';
  HexMask = $FF00FF00;
  OctalPerms = &755;
  BinaryFlags = %1011_0001;
  BigNumber = 1_000_000;
  Ratio = 2.5e-3;
  Percent = 12.75;
  MaxWidth = High(Word);
  Digits = ['0'..'9'];
  Letters = ['A'..'Z', 'a'..'z', '_'];

type
  TCaseMode = (cmUpper, cmLower, cmTitle, cmSentence);

  TTextBuilder = class
  strict private
    FParts: TStringList;
    FSeparator: string;
    FIndent: Integer;
    function GetText: string;
  strict protected
    procedure AppendRaw(const S: string); virtual;
  public
    constructor Create(const ASeparator: string = CRLF);
    destructor Destroy; override;
    function Add(const S: string): TTextBuilder; overload;
    function Add(const Fmt: string; const Args: array of const): TTextBuilder; overload;
    function Indent: TTextBuilder;
    function Outdent: TTextBuilder;
    procedure Clear;
    property Text: string read GetText;
    property Separator: string read FSeparator write FSeparator;
  end;

  // Reserved words can still be names when escaped.
  TToken = record
    &Type: Integer;
    &Begin, &End: Integer;
    &Label: string;
  end;

function ChangeCase(const S: string; Mode: TCaseMode): string;
function QuoteText(const S: string; QuoteChar: Char = ''''): string;
function UnquoteText(const S: string): string;
function SplitText(const S: string; Separators: TSysCharSet): TArray<string>;
function IsIdentifier(const S: string): Boolean;
function CountLines(const S: string): Integer;
function WrapText(const S: string; Width: Integer = 80): string;
function Escape(const S: string): string;
function ParseHex(const S: string; out Value: Cardinal): Boolean;
function Checksum(const Data: TBytes): Word;

implementation

resourcestring
  SInvalidWidth = 'Width must be positive, got %d';
  SUnbalancedQuote = 'Unbalanced quote in "%s"';

{ TTextBuilder }

constructor TTextBuilder.Create(const ASeparator: string);
begin
  inherited Create;
  FParts := TStringList.Create;
  FSeparator := ASeparator;
end;

destructor TTextBuilder.Destroy;
begin
  FreeAndNil(FParts);
  inherited;
end;

function TTextBuilder.GetText: string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to FParts.Count - 1 do
  begin
    if I > 0 then
      Result := Result + FSeparator;
    Result := Result + FParts[I];
  end;
end;

procedure TTextBuilder.AppendRaw(const S: string);
begin
  FParts.Add(StringOfChar(' ', FIndent * 2) + S);
end;

function TTextBuilder.Add(const S: string): TTextBuilder;
begin
  AppendRaw(S);
  Result := Self;
end;

function TTextBuilder.Add(const Fmt: string; const Args: array of const): TTextBuilder;
begin
  Result := Add(Format(Fmt, Args));
end;

function TTextBuilder.Indent: TTextBuilder;
begin
  Inc(FIndent);
  Result := Self;
end;

function TTextBuilder.Outdent: TTextBuilder;
begin
  if FIndent > 0 then
    Dec(FIndent);
  Result := Self;
end;

procedure TTextBuilder.Clear;
begin
  FParts.Clear;
  FIndent := 0;
end;

function ChangeCase(const S: string; Mode: TCaseMode): string;
var
  I: Integer;
  NewWord: Boolean;
begin
  case Mode of
    cmUpper: Result := S.ToUpper;
    cmLower: Result := S.ToLower;
    cmTitle:
      begin
        Result := S.ToLower;
        NewWord := True;
        for I := 1 to Length(Result) do
        begin
          if NewWord and Result[I].IsLetter then
            Result[I] := Result[I].ToUpper;
          NewWord := not Result[I].IsLetterOrDigit;
        end;
      end;
    cmSentence:
      begin
        Result := S.ToLower;
        if Result <> '' then
          Result[1] := UpCase(Result[1]);
      end;
  end;
end;

function QuoteText(const S: string; QuoteChar: Char): string;
begin
  Result := QuoteChar + StringReplace(S, QuoteChar, QuoteChar + QuoteChar, [rfReplaceAll]) + QuoteChar;
end;

function UnquoteText(const S: string): string;
var
  I: Integer;
  Q: Char;
begin
  if (Length(S) < 2) or not CharInSet(S[1], ['''', '"']) then
    Exit(S);
  Q := S[1];
  if S[Length(S)] <> Q then
    raise EConvertError.CreateFmt(SUnbalancedQuote, [S]);
  Result := '';
  I := 2;
  while I < Length(S) do
  begin
    if (S[I] = Q) and (I + 1 < Length(S)) and (S[I + 1] = Q) then
      Inc(I);
    Result := Result + S[I];
    Inc(I);
  end;
end;

function SplitText(const S: string; Separators: TSysCharSet): TArray<string>;
var
  Start, I: Integer;
  Parts: TStringList;
begin
  Parts := TStringList.Create;
  try
    Start := 1;
    for I := 1 to Length(S) + 1 do
      if (I > Length(S)) or CharInSet(S[I], Separators) then
      begin
        Parts.Add(Copy(S, Start, I - Start));
        Start := I + 1;
      end;
    Result := Parts.ToStringArray;
  finally
    Parts.Free;
  end;
end;

function IsIdentifier(const S: string): Boolean;
var
  C: Char;
begin
  Result := (S <> '') and CharInSet(S[1], Letters);
  if Result then
    for C in S do
      if not (CharInSet(C, Letters) or CharInSet(C, Digits)) then
        Exit(False);
end;

function CountLines(const S: string): Integer;
var
  P: PChar;
begin
  Result := 0;
  if S = '' then
    Exit;
  Result := 1;
  P := PChar(S);
  while P^ <> #0 do
  begin
    if P^ = #10 then
      Inc(Result);
    Inc(P);
  end;
end;

function WrapText(const S: string; Width: Integer): string;
var
  Words: TArray<string>;
  Line: string;
  W: string;
begin
  if Width <= 0 then
    raise EArgumentException.CreateFmt(SInvalidWidth, [Width]);
  Words := SplitText(S, [' ', #9]);
  Result := '';
  Line := '';
  for W in Words do
  begin
    if W = '' then
      Continue;
    if (Line <> '') and (Length(Line) + 1 + Length(W) > Width) then
    begin
      Result := Result + Line + CRLF;
      Line := W;
    end
    else if Line = '' then
      Line := W
    else
      Line := Line + ' ' + W;
  end;
  Result := Result + Line;
end;

function Escape(const S: string): string;
var
  C: Char;
begin
  Result := '';
  for C in S do
    case C of
      #0..#31:
        Result := Result + '\x' + IntToHex(Ord(C), 2);
      '\':
        Result := Result + '\\';
      '"':
        Result := Result + '\"';
    else
      Result := Result + C;
    end;
end;

function ParseHex(const S: string; out Value: Cardinal): Boolean;
var
  I, D: Integer;
begin
  Value := 0;
  Result := S <> '';
  for I := 1 to Length(S) do
  begin
    case S[I] of
      '0'..'9': D := Ord(S[I]) - Ord('0');
      'a'..'f': D := Ord(S[I]) - Ord('a') + 10;
      'A'..'F': D := Ord(S[I]) - Ord('A') + 10;
    else
      Exit(False);
    end;
    if Value > $0FFFFFFF then
      Exit(False);
    Value := (Value shl 4) or Cardinal(D);
  end;
end;

function Checksum(const Data: TBytes): Word;
var
  Sum1, Sum2: Word;
  B: Byte;
begin
  Sum1 := 0;
  Sum2 := 0;
  for B in Data do
  begin
    Sum1 := (Sum1 + B) mod 255;
    Sum2 := (Sum2 + Sum1) mod 255;
  end;
  Result := (Sum2 shl 8) or Sum1;
end;

{$IFDEF DEBUG_TEXT}
procedure SelfTest;
begin
  Assert(ChangeCase('abc', cmUpper) = 'ABC');
  Assert(QuoteText('it''s') = '''it''''s''');
end;
{$ENDIF}

function TokenKindName(const T: TToken): string;
begin
  if T.&Type = 0 then
    Result := 'none'
  else
    Result := Format('%d@%d..%d', [T.&Type, T.&Begin, T.&End]);
end;

{ A comment that closes (* a nested one *) before its own end. }
(* { And one the other way round } *)

end.
