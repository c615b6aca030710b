unit Orvane.WinImports;

{ Entry points bound at run time: procedural variables and record fields whose
  calling convention follows the semicolon, some with an initial value, some
  typed per platform through conditional directives. }

interface

uses
  Winapi.Windows,
  Orvane.Settings;

{$IF OrvaneSettingsVersion >= 3}
  {$DEFINE HAS_SETTINGS_V3}
{$ELSEIF Declared(OrvaneLegacySettings)}
  {$DEFINE HAS_LEGACY_SETTINGS}
{$IFEND}

{$IF Defined(MSWINDOWS) or (OrvanePlatformLevel > 2)}
  {$DEFINE HAS_NATIVE_API}
{$IFEND}

type
  TLogCallback = procedure(Level: Integer; Text: PWideChar); stdcall;
  TCompareFunc = function(const A, B: Pointer): Integer; cdecl;

  TApiTable = record
    Size: Cardinal;
    Open: function(Name: PWideChar; Flags: Cardinal): THandle; stdcall;
    Close: procedure(Handle: THandle); stdcall;
    Log: TLogCallback;
    Format: function(Buffer: PAnsiChar; const Fmt: PAnsiChar): Integer; cdecl; varargs;
    Reserved: array[0..3] of Pointer;
  end;

  TNotifier = class
  private
    FOnDone: procedure(Sender: TObject; Code: Integer) of object; stdcall;
    FHandle: THandle;
  public
    procedure Fire(Code: Integer);
    property Handle: THandle read FHandle;
  end;

const
  ApiVersion = (2 shl 16) or 1;
  ApiMask = (ApiVersion and $FFFF) * 4 experimental;
  ApiLegacy = (ApiVersion) > ($10000) library;
  ApiName = 'orvane-api';

var
  GetTickCountProc: function: Cardinal; stdcall = nil;
  SleepProc: procedure(Milliseconds: Cardinal); stdcall = nil;
  SortProc: TCompareFunc = nil;
  FormatProc: function(Buffer: PAnsiChar; const Fmt: PAnsiChar): Integer; cdecl; varargs = nil;
  OutputProc: {$IFDEF UNICODE} procedure(Text: PWideChar) {$ELSE} procedure(Text: PAnsiChar) {$ENDIF}; stdcall = nil;
  LogProc: procedure(Level: Integer; Text: PWideChar) {$IFDEF MSWINDOWS} stdcall {$ENDIF};
  Api: TApiTable;

function BindApi(Module: HMODULE): Boolean;

implementation

procedure TNotifier.Fire(Code: Integer);
begin
  if Assigned(FOnDone) then
    FOnDone(Self, Code);
end;

function BindApi(Module: HMODULE): Boolean;
var
  Bound: procedure(Handle: THandle); stdcall;
begin
  @GetTickCountProc := GetProcAddress(Module, 'GetTickCount');
  @SleepProc := GetProcAddress(Module, 'Sleep');
  {$IF OrvaneTraceLevel > 0}
  OutputDebugString('binding');
  {$ELSE}
  Bound := nil;
  {$IFEND}
  Api.Size := SizeOf(Api);
  Result := Assigned(GetTickCountProc) and Assigned(SleepProc);
end;

end.
