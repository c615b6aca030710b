unit Orvane.Case.ProcVars;

interface

type
  THook = record
    Call: procedure(Code: Integer); stdcall;
    Last: function: Integer; cdecl;
  end;

var
  Hook: procedure(Code: Integer); stdcall = nil;
  Printf: function(const Fmt: PAnsiChar): Integer; cdecl; varargs = nil;
  Emit: {$IFDEF UNICODE} procedure(S: PWideChar) {$ELSE} procedure(S: PAnsiChar) {$ENDIF}; stdcall = nil;
  Count: Integer;

implementation

end.
