unit Orvane.Case.UnknownIf;

interface

{$IF OrvaneApiLevel >= 4}
procedure NewApi;
{$ELSEIF Defined(MSWINDOWS) or (OrvaneApiLevel > 1)}
procedure MiddleApi;
{$ELSE}
procedure OldApi;
{$IFEND}

const
  Mask = (1 shl 4) - 1 experimental;

implementation

end.
