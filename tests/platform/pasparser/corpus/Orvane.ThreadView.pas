unit Orvane.ThreadView;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Classes, System.Types,
  Vcl.Graphics, Vcl.Controls, Vcl.Forms, Vcl.ExtCtrls, Vcl.StdCtrls, Vcl.Menus;

const
  WM_REFRESH_THREADS = WM_USER + 101;
  FrameColors: array[0..5] of TColor = (clRed, clGreen, clBlue, clOlive, clPurple, clTeal);
  DefaultFrameWidth = 240;

type
  TThreadInfo = record
    Id: Cardinal;
    Name: string;
    CpuPercent: Single;
    Frames: TArray<string>;
    function DisplayName: string;
  end;

  TThreadFrame = class(TCustomControl)
  private
    FInfo: TThreadInfo;
    FColor: TColor;
    FHistory: array[0..63] of Single;
    FHistoryPos: Integer;
    FSelected: Boolean;
    FOnSelect: TNotifyEvent;
    procedure SetInfo(const Value: TThreadInfo);
    procedure SetSelected(Value: Boolean);
    procedure WMEraseBkgnd(var Message: TWMEraseBkgnd); message WM_ERASEBKGND;
    procedure CMMouseEnter(var Message: TMessage); message CM_MOUSEENTER;
  protected
    procedure Paint; override;
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure PaintGraph(const R: TRect); virtual;
    procedure PaintStack(const R: TRect); virtual;
  public
    constructor Create(AOwner: TComponent); override;
    procedure AddSample(Value: Single);
    property Info: TThreadInfo read FInfo write SetInfo;
    property FrameColor: TColor read FColor write FColor;
    property Selected: Boolean read FSelected write SetSelected;
  published
    property Align;
    property OnSelect: TNotifyEvent read FOnSelect write FOnSelect;
  end;

  TThreadViewForm = class(TForm)
    ScrollBox: TScrollBox;
    StatusPanel: TPanel;
    RefreshTimer: TTimer;
    PopupMenu: TPopupMenu;
    RunOnlyItem: TMenuItem;
    RunOthersItem: TMenuItem;
    procedure FormCreate(Sender: TObject);
    procedure FormDestroy(Sender: TObject);
    procedure RefreshTimerTimer(Sender: TObject);
    procedure RunOnlyItemClick(Sender: TObject);
    procedure RunOthersItemClick(Sender: TObject);
  private
    FFrames: TList;
    FSelectedId: Cardinal;
    procedure FrameSelected(Sender: TObject);
    procedure WMRefreshThreads(var Message: TMessage); message WM_REFRESH_THREADS;
    function FrameFor(Id: Cardinal): TThreadFrame;
    procedure Rebuild(const Threads: array of TThreadInfo);
  public
    procedure UpdateThreads(const Threads: array of TThreadInfo);
  end;

var
  ThreadViewForm: TThreadViewForm;

implementation

{$R *.dfm}

function TThreadInfo.DisplayName: string;
begin
  if Name <> '' then
    Result := Format('%s (%d)', [Name, Id])
  else
    Result := Format('Thread %d', [Id]);
end;

{ TThreadFrame }

constructor TThreadFrame.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque] - [csSetCaption];
  Width := DefaultFrameWidth;
  DoubleBuffered := True;
  FColor := clGray;
end;

procedure TThreadFrame.SetInfo(const Value: TThreadInfo);
begin
  FInfo := Value;
  AddSample(Value.CpuPercent);
  Invalidate;
end;

procedure TThreadFrame.SetSelected(Value: Boolean);
begin
  if FSelected = Value then
    Exit;
  FSelected := Value;
  Invalidate;
end;

procedure TThreadFrame.WMEraseBkgnd(var Message: TWMEraseBkgnd);
begin
  Message.Result := 1;
end;

procedure TThreadFrame.CMMouseEnter(var Message: TMessage);
begin
  inherited;
  Cursor := crHandPoint;
end;

procedure TThreadFrame.AddSample(Value: Single);
begin
  FHistory[FHistoryPos] := Value;
  FHistoryPos := (FHistoryPos + 1) mod Length(FHistory);
end;

procedure TThreadFrame.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited;
  if (Button = mbLeft) and not (ssDouble in Shift) then
  begin
    Selected := True;
    if Assigned(FOnSelect) then
      FOnSelect(Self);
  end;
end;

procedure TThreadFrame.Paint;
var
  R, GraphRect, StackRect: TRect;
begin
  R := ClientRect;
  Canvas.Brush.Color := clWindow;
  Canvas.FillRect(R);
  Canvas.Pen.Color := FColor;
  Canvas.Pen.Width := IfThen(FSelected, 3, 1);
  Canvas.Rectangle(R);
  Canvas.Font.Style := [fsBold];
  Canvas.TextOut(R.Left + 4, R.Top + 4, FInfo.DisplayName);
  GraphRect := Rect(R.Left + 4, R.Top + 24, R.Right - 4, R.Top + 84);
  StackRect := Rect(R.Left + 4, GraphRect.Bottom + 4, R.Right - 4, R.Bottom - 4);
  PaintGraph(GraphRect);
  PaintStack(StackRect);
end;

procedure TThreadFrame.PaintGraph(const R: TRect);
var
  I, X, Y, Index: Integer;
  Step: Double;
begin
  Canvas.Pen.Width := 1;
  Canvas.Pen.Color := FColor;
  Step := (R.Right - R.Left) / High(FHistory);
  for I := 0 to High(FHistory) do
  begin
    Index := (FHistoryPos + I) mod Length(FHistory);
    X := R.Left + Round(I * Step);
    Y := R.Bottom - Round(FHistory[Index] / 100 * (R.Bottom - R.Top));
    if I = 0 then
      Canvas.MoveTo(X, Y)
    else
      Canvas.LineTo(X, Y);
  end;
end;

procedure TThreadFrame.PaintStack(const R: TRect);
var
  Line: Integer;
  Entry: string;
begin
  Canvas.Font.Style := [];
  Line := 0;
  for Entry in FInfo.Frames do
  begin
    if R.Top + Line * 16 > R.Bottom then
      Break;
    Canvas.TextOut(R.Left, R.Top + Line * 16, Entry);
    Inc(Line);
  end;
end;

{ TThreadViewForm }

procedure TThreadViewForm.FormCreate(Sender: TObject);
begin
  FFrames := TList.Create;
  RefreshTimer.Interval := 250;
  RefreshTimer.Enabled := True;
end;

procedure TThreadViewForm.FormDestroy(Sender: TObject);
begin
  RefreshTimer.Enabled := False;
  FreeAndNil(FFrames);
end;

procedure TThreadViewForm.RefreshTimerTimer(Sender: TObject);
begin
  PostMessage(Handle, WM_REFRESH_THREADS, 0, 0);
end;

procedure TThreadViewForm.WMRefreshThreads(var Message: TMessage);
var
  I: Integer;
begin
  for I := 0 to FFrames.Count - 1 do
    TThreadFrame(FFrames[I]).Invalidate;
  StatusPanel.Caption := Format('%d threads', [FFrames.Count]);
end;

procedure TThreadViewForm.RunOnlyItemClick(Sender: TObject);
begin
  if FSelectedId <> 0 then
    StatusPanel.Caption := 'Running only ' + IntToStr(FSelectedId);
end;

procedure TThreadViewForm.RunOthersItemClick(Sender: TObject);
begin
  if FSelectedId <> 0 then
    StatusPanel.Caption := 'Running all but ' + IntToStr(FSelectedId);
end;

procedure TThreadViewForm.FrameSelected(Sender: TObject);
var
  Frame: Pointer;
begin
  for Frame in FFrames do
    TThreadFrame(Frame).Selected := Frame = Pointer(Sender);
  FSelectedId := (Sender as TThreadFrame).Info.Id;
end;

function TThreadViewForm.FrameFor(Id: Cardinal): TThreadFrame;
var
  P: Pointer;
begin
  for P in FFrames do
    if TThreadFrame(P).Info.Id = Id then
      Exit(TThreadFrame(P));
  Result := nil;
end;

procedure TThreadViewForm.Rebuild(const Threads: array of TThreadInfo);
var
  I: Integer;
  Frame: TThreadFrame;
begin
  ScrollBox.DisableAlign;
  try
    for I := FFrames.Count - 1 downto 0 do
      TObject(FFrames[I]).Free;
    FFrames.Clear;
    for I := 0 to High(Threads) do
    begin
      Frame := TThreadFrame.Create(Self);
      Frame.Parent := ScrollBox;
      Frame.Align := alLeft;
      Frame.Left := I * DefaultFrameWidth;
      Frame.FrameColor := FrameColors[I mod Length(FrameColors)];
      Frame.Info := Threads[I];
      Frame.OnSelect := FrameSelected;
      FFrames.Add(Frame);
    end;
  finally
    ScrollBox.EnableAlign;
  end;
end;

procedure TThreadViewForm.UpdateThreads(const Threads: array of TThreadInfo);
var
  Info: TThreadInfo;
  Frame: TThreadFrame;
  NeedsRebuild: Boolean;
begin
  NeedsRebuild := Length(Threads) <> FFrames.Count;
  if not NeedsRebuild then
    for Info in Threads do
    begin
      Frame := FrameFor(Info.Id);
      if Frame = nil then
      begin
        NeedsRebuild := True;
        Break;
      end;
      Frame.Info := Info;
    end;
  if NeedsRebuild then
    Rebuild(Threads);
end;

end.
