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
  else if P^.Next^.Next = nil then
    Result := ''
  else
    Result := S;
end;

end.
