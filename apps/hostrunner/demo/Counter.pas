program Counter;

uses
  Classes, SysUtils;

type
  TCounterThread = class(TThread)
  protected
    procedure Execute; override;
  end;

var
  Total: Integer;

procedure TCounterThread.Execute;
begin
  while not Terminated do
  begin
    Inc(Total);
    Sleep(1);
  end;
end;

procedure Report;
begin
  Writeln('Total: ', Total);
end;

var
  Worker: TCounterThread;
begin
  Worker := TCounterThread.Create(False);
  Sleep(100);
  Worker.Terminate;
  Worker.WaitFor;
  Report;
  Worker.Free;
end.
