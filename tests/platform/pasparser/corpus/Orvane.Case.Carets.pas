unit Orvane.Case.Carets;

interface

const
  CRLF = ^M^J;
  Line = 'a'^I'b'#13^J;
  Esc = ^[;

type
  PNode = ^TNode;
  TNode = record
    Next: PNode;
  end;

implementation

function Clean(P: PNode; const S: string): string;
begin
  if (S <> '') and (S[1] in [^A..^Z]) then
    Result := ^M + S + ^\
  else
    Result := P^.Next^.Next = nil;
end;

end.
