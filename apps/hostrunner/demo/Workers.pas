unit Workers;

interface

procedure MainLoop;
procedure WorkerLoop;

implementation

procedure MainLoop;
begin
  while not Terminated do
    WaitForWork;
end;

procedure Compute(var Total: Integer);
begin
  Inc(Total);
  Total := Total * 2;
end;

procedure WorkerLoop;
var
  Total: Integer;
begin
  Total := 0;
  repeat
    Compute(Total);
  until Terminated;
end;

end.
