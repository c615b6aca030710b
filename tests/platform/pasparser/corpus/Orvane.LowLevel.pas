unit Orvane.LowLevel platform;

{$IFDEF MSWINDOWS}
  {$IF Defined(CPUX86) and not Defined(PUREPASCAL)}
    {$DEFINE ASM_X86}
  {$ELSEIF Defined(CPUX64)}
    {$DEFINE ASM_X64}
  {$ELSE}
    {$DEFINE PUREPASCAL}
  {$IFEND}
{$ELSE}
  {$DEFINE PUREPASCAL}
{$ENDIF}

{$IFNDEF UNICODE}
  This text is never read: the unit needs a Unicode compiler. begin end; 'unbalanced things here are fine
{$ENDIF}

{$IF SizeOf(Pointer) = 4}
  {$DEFINE PTR32}
{$IFEND}

{$IF RTLVersion < 20}
  {$MESSAGE ERROR 'Too old'}
{$ENDIF}

interface

{$IFDEF MSWINDOWS}
uses
  Winapi.Windows;
{$ENDIF}

type
  PByteArray = ^TByteArray;
  TByteArray = array[0..MaxInt div 2 - 1] of Byte;
  PPointer = ^Pointer;
  THandleProc = function(Handle: THandle; Param: NativeInt): BOOL; stdcall;
  TCompareFunc = function(A, B: Pointer): Integer; cdecl;
  TNotifyProc = procedure(Sender: TObject) of object;
  TWndMethod = procedure(var Message: TMessage) of object;
  TCallbackTable = record
    OnOpen: procedure(Handle: THandle); stdcall;
    OnClose: procedure(Handle: THandle); stdcall;
    Context: Pointer;
  end;

{$IFDEF PTR32}
  TNativeWord = Cardinal;
{$ELSE}
  TNativeWord = UInt64;
{$ENDIF}

  TLargeValue = record
    case Boolean of
      False: (Value: Int64);
      True: (Low, High: Cardinal);
  end;

  TBitSet32 = set of 0..31;
  TOldStyleObject = object
    Count: Integer;
    procedure Reset;
    function Next: Integer;
  end;

function SwapBytes(Value: Cardinal): Cardinal;
function BitCount(Value: Cardinal): Integer;
function FillPattern(P: Pointer; Count: Integer; Pattern: Byte): Pointer;
function MulDivFast(A, B, C: Integer): Integer;
procedure MoveFast(const Source; var Dest; Count: NativeInt);
function GetTicks: Cardinal; stdcall; external 'kernel32.dll' name 'GetTickCount';
function MessageBeepRaw(uType: Cardinal): BOOL; stdcall; external 'user32.dll' name 'MessageBeep' delayed;
function CompareMemRaw(P1, P2: Pointer; Length: NativeInt): Boolean;

threadvar
  LastErrorCode: Integer;

var
  CallbackTable: TCallbackTable;

implementation

function SwapBytes(Value: Cardinal): Cardinal;
{$IFDEF ASM_X86}
asm
  BSWAP EAX
end;
{$ELSE}
begin
  Result := (Value shr 24) or ((Value shr 8) and $FF00) or ((Value shl 8) and $FF0000) or (Value shl 24);
end;
{$ENDIF}

function BitCount(Value: Cardinal): Integer;
{$IFDEF ASM_X86}
asm
        XOR     EDX, EDX
@@Loop: TEST    EAX, EAX
        JZ      @@Done
        MOV     ECX, EAX
        DEC     ECX
        AND     EAX, ECX     // clear the lowest set bit
        INC     EDX
        JMP     @@Loop
@@Done: MOV     EAX, EDX
end;
{$ELSE}
begin
  Result := 0;
  while Value <> 0 do
  begin
    Value := Value and (Value - 1);
    Inc(Result);
  end;
end;
{$ENDIF}

function FillPattern(P: Pointer; Count: Integer; Pattern: Byte): Pointer;
var
  B: PByte;
  I: Integer;
begin
  B := P;
  for I := 0 to Count - 1 do
  begin
    B^ := Pattern;
    Inc(B);
  end;
  Result := P;
end;

function MulDivFast(A, B, C: Integer): Integer;
begin
  if C = 0 then
    Exit(-1);
  Result := Int64(A) * B div C;
end;

procedure MoveFast(const Source; var Dest; Count: NativeInt);
var
  S, D: PByte;
begin
  if Count <= 0 then
    Exit;
  S := @Source;
  D := @Dest;
  if (NativeUInt(D) > NativeUInt(S)) and (NativeUInt(D) < NativeUInt(S) + NativeUInt(Count)) then
  begin
    Inc(S, Count - 1);
    Inc(D, Count - 1);
    while Count > 0 do
    begin
      D^ := S^;
      Dec(S);
      Dec(D);
      Dec(Count);
    end;
  end
  else
    Move(Source, Dest, Count);
end;

function CompareMemRaw(P1, P2: Pointer; Length: NativeInt): Boolean;
label
  Different, Done;
var
  A, B: PByte;
begin
  A := P1;
  B := P2;
  while Length > 0 do
  begin
    if A^ <> B^ then
      goto Different;
    Inc(A);
    Inc(B);
    Dec(Length);
  end;
  Result := True;
  goto Done;
Different:
  Result := False;
Done:
end;

function LargeHigh(const V: Int64): Cardinal;
var
  L: TLargeValue absolute V;
begin
  Result := L.High;
end;

function ReadPointerAt(Base: Pointer; Offset: Integer): Pointer;
begin
  Result := PPointer(PByte(Base) + Offset)^;
end;

function CallHandler(const Table: TCallbackTable; Handle: THandle): Boolean;
begin
  Result := Assigned(Table.OnOpen);
  if Result then
  begin
    Table.OnOpen(Handle);
    if @Table.OnClose <> nil then
      Table.OnClose(Handle);
  end;
end;

procedure TOldStyleObject.Reset;
begin
  Count := 0;
end;

function TOldStyleObject.Next: Integer;
begin
  Inc(Count);
  Result := Count;
end;

function IsBitSet(const Bits: TBitSet32; Index: Integer): Boolean; inline;
begin
  Result := (Index >= 0) and (Index <= 31) and (Index in Bits);
end;

procedure ClearRange(var Arr: array of Byte; First, Last: Integer);
var
  I: Integer;
begin
  for I := First to Last do
    if (I >= Low(Arr)) and (I <= High(Arr)) then
      Arr[I] := 0;
end;

function ByteAt(P: PByteArray; Index: Integer): Byte;
begin
  with P^ do
    Result := P^[Index];
end;

procedure Forwarded(X: Integer); forward;

procedure UsesForwarded;
begin
  Forwarded(1);
end;

procedure Forwarded(X: Integer);
begin
  LastErrorCode := X;
end;

initialization
  FillChar(CallbackTable, SizeOf(CallbackTable), 0);
end.
