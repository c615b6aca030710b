unit Tags;

// A small program of four threads for the debugger plug-in's demonstration: the main thread
// waits, three workers compute.

procedure Main_Run;
begin
  Main_Wait;
  Sleep(10);
end;

procedure Main_Wait;
begin
end;

procedure Worker_Execute;
begin
  Prepare;
  Worker_Compute;
  Publish;
end;

procedure Worker_Compute;
begin
  Total := Total + 1;
  Total := Total * 2;
  Total := Total - 1;
end;

end.
