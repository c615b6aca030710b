unit Demo;

interface

type
  TCounter = class
  private
    FCount: Integer;
    procedure Changed;
  public
    procedure Increment;
    procedure Reset;
    property Count: Integer read FCount;
  end;

implementation

procedure TCounter.Changed;
begin
  // Nothing listens yet.
end;

procedure TCounter.Increment;
begin
  Inc(FCount);
  Changed;
end;

procedure TCounter.Reset;
begin
  if FCount <> 0 then
  begin
    FCount := 0;
    Changed;
  end;
end;

end.
