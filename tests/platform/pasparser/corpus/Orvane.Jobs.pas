unit Orvane.Jobs;

interface

uses
  System.SysUtils, System.Classes, System.SyncObjs, System.Rtti;

type
  EJobError = class(Exception)
  private
    FJobName: string;
  public
    constructor Create(const AJobName, AMessage: string);
    property JobName: string read FJobName;
  end;

  EJobCancelled = class(EJobError);

  TJobState = (jsQueued, jsRunning, jsDone, jsFailed, jsCancelled);
  TJobStates = set of TJobState;
  TJobProc = reference to procedure(const Job: TObject);
  TJobEvent = procedure(Sender: TObject; const JobName: string) of object;
  TJobErrorEvent = procedure(Sender: TObject; E: Exception; var Handled: Boolean) of object;

  JobNameAttribute = class(TCustomAttribute)
  private
    FName: string;
  public
    constructor Create(const AName: string);
    property Name: string read FName;
  end;

  RetryAttribute = class(TCustomAttribute)
  strict private
    FCount: Integer;
    FDelayMs: Cardinal;
  public
    constructor Create(ACount: Integer; ADelayMs: Cardinal = 100);
    property Count: Integer read FCount;
    property DelayMs: Cardinal read FDelayMs;
  end;

  IJob = interface(IInterface)
    ['{4A6F8C12-7D3B-4E55-9A21-0B8C6D4E2F31}']
    function GetName: string;
    function GetState: TJobState;
    procedure Execute;
    procedure Cancel;
    property Name: string read GetName;
    property State: TJobState read GetState;
  end;

  IJobQueue = interface
    ['{9E2D5B70-1C4A-4F86-B3E7-5D0A8C2F6B14}']
    procedure Push(const Job: IJob);
    function Pop(out Job: IJob; TimeoutMs: Cardinal = INFINITE): Boolean;
    function Count: Integer;
  end;

  IJobAutomation = dispinterface
    ['{2F7C9E13-5B8D-4A60-8E41-C3D7F0A9B652}']
    procedure Run(const Name: WideString); dispid 1;
    property Busy: WordBool readonly dispid 2;
  end;

  TJob = class abstract(TInterfacedObject, IJob)
  private
    class var FCreatedCount: Integer;
    class var FLock: TCriticalSection;
  private
    FName: string;
    FState: TJobState;
    FCancelled: Boolean;
    FOnDone: TJobEvent;
    function GetName: string;
    function GetState: TJobState;
    class function GetCreatedCount: Integer; static;
  protected
    procedure DoExecute; virtual; abstract;
    procedure SetState(Value: TJobState);
    procedure CheckCancelled;
  public
    class constructor Create;
    class destructor Destroy;
    constructor Create(const AName: string); virtual;
    procedure Execute;
    procedure Cancel;
    class property CreatedCount: Integer read GetCreatedCount;
    property Name: string read GetName;
    property State: TJobState read GetState;
    property OnDone: TJobEvent read FOnDone write FOnDone;
  end;

  TJobClass = class of TJob;

  [JobName('anonymous')]
  TAnonymousJob = class(TJob)
  private
    FProc: TJobProc;
  protected
    procedure DoExecute; override;
  public
    constructor Create(const AName: string; const AProc: TJobProc); reintroduce;
  end;

  [JobName('sleep'), Retry(3, 250)]
  TSleepJob = class sealed(TJob)
  private
    FMilliseconds: Cardinal;
  protected
    procedure DoExecute; override;
  published
    property Milliseconds: Cardinal read FMilliseconds write FMilliseconds default 10;
  end;

  TJobQueue = class(TInterfacedObject, IJobQueue)
  private type
    TNode = class
      Job: IJob;
      Next: TNode;
    end;
  private
    FHead, FTail: TNode;
    FCount: Integer;
    FLock: TCriticalSection;
    FSignal: TEvent;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Push(const Job: IJob);
    function Pop(out Job: IJob; TimeoutMs: Cardinal = INFINITE): Boolean;
    function Count: Integer;
  end;

  TJobRunner = class(TThread)
  private
    FQueue: IJobQueue;
    FOnError: TJobErrorEvent;
    [Weak] FOwner: TComponent;
    procedure HandleError(E: Exception);
  protected
    procedure Execute; override;
  public
    constructor Create(const AQueue: IJobQueue; AOwner: TComponent);
    property OnError: TJobErrorEvent read FOnError write FOnError;
  end;

  TJobHelper = class helper for TJob
  public
    function IsFinished: Boolean;
    function StateText: string;
  end;

function RunAll(const Jobs: array of IJob): TJobStates;
function FindJobName(AClass: TJobClass): string;

implementation

uses
  System.TypInfo;

const
  FinishedStates = [jsDone, jsFailed, jsCancelled];
  StateTexts: array[TJobState] of string = ('queued', 'running', 'done', 'failed', 'cancelled');

{ EJobError }

constructor EJobError.Create(const AJobName, AMessage: string);
begin
  inherited CreateFmt('%s: %s', [AJobName, AMessage]);
  FJobName := AJobName;
end;

{ JobNameAttribute }

constructor JobNameAttribute.Create(const AName: string);
begin
  FName := AName;
end;

{ RetryAttribute }

constructor RetryAttribute.Create(ACount: Integer; ADelayMs: Cardinal);
begin
  FCount := ACount;
  FDelayMs := ADelayMs;
end;

{ TJob }

class constructor TJob.Create;
begin
  FLock := TCriticalSection.Create;
end;

class destructor TJob.Destroy;
begin
  FLock.Free;
end;

constructor TJob.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  FState := jsQueued;
  FLock.Enter;
  try
    Inc(FCreatedCount);
  finally
    FLock.Leave;
  end;
end;

class function TJob.GetCreatedCount: Integer;
begin
  FLock.Acquire;
  try
    Result := FCreatedCount;
  finally
    FLock.Release;
  end;
end;

function TJob.GetName: string;
begin
  Result := FName;
end;

function TJob.GetState: TJobState;
begin
  Result := FState;
end;

procedure TJob.SetState(Value: TJobState);
begin
  if FState = Value then
    Exit;
  FState := Value;
  if (Value in FinishedStates) and Assigned(FOnDone) then
    FOnDone(Self, FName);
end;

procedure TJob.CheckCancelled;
begin
  if FCancelled then
    raise EJobCancelled.Create(FName, 'cancelled') at ReturnAddress;
end;

procedure TJob.Execute;
begin
  SetState(jsRunning);
  try
    CheckCancelled;
    DoExecute;
    SetState(jsDone);
  except
    on E: EJobCancelled do
      SetState(jsCancelled);
    on E: EJobError do
    begin
      SetState(jsFailed);
      raise;
    end;
    on Exception do
    begin
      SetState(jsFailed);
      raise EJobError.Create(FName, 'unexpected failure');
    end;
  end;
end;

procedure TJob.Cancel;
begin
  FCancelled := True;
end;

{ TAnonymousJob }

constructor TAnonymousJob.Create(const AName: string; const AProc: TJobProc);
begin
  inherited Create(AName);
  FProc := AProc;
end;

procedure TAnonymousJob.DoExecute;
begin
  if Assigned(FProc) then
    FProc(Self);
end;

{ TSleepJob }

procedure TSleepJob.DoExecute;
var
  Remaining: Cardinal;
begin
  Remaining := FMilliseconds;
  while Remaining > 0 do
  begin
    CheckCancelled;
    Sleep(1);
    Dec(Remaining);
  end;
end;

{ TJobQueue }

constructor TJobQueue.Create;
begin
  inherited;
  FLock := TCriticalSection.Create;
  FSignal := TEvent.Create(nil, False, False, '');
end;

destructor TJobQueue.Destroy;
var
  Node: TNode;
begin
  while FHead <> nil do
  begin
    Node := FHead;
    FHead := FHead.Next;
    Node.Free;
  end;
  FSignal.Free;
  FLock.Free;
  inherited;
end;

procedure TJobQueue.Push(const Job: IJob);
var
  Node: TNode;
begin
  Node := TNode.Create;
  Node.Job := Job;
  FLock.Enter;
  try
    if FTail = nil then
      FHead := Node
    else
      FTail.Next := Node;
    FTail := Node;
    Inc(FCount);
  finally
    FLock.Leave;
  end;
  FSignal.SetEvent;
end;

function TJobQueue.Pop(out Job: IJob; TimeoutMs: Cardinal): Boolean;
var
  Node: TNode;
begin
  Job := nil;
  repeat
    FLock.Enter;
    try
      Node := FHead;
      if Node <> nil then
      begin
        FHead := Node.Next;
        if FHead = nil then
          FTail := nil;
        Dec(FCount);
      end;
    finally
      FLock.Leave;
    end;
    if Node <> nil then
    begin
      Job := Node.Job;
      Node.Free;
      Exit(True);
    end;
  until FSignal.WaitFor(TimeoutMs) <> wrSignaled;
  Result := False;
end;

function TJobQueue.Count: Integer;
begin
  FLock.Enter;
  try
    Result := FCount;
  finally
    FLock.Leave;
  end;
end;

{ TJobRunner }

constructor TJobRunner.Create(const AQueue: IJobQueue; AOwner: TComponent);
begin
  inherited Create(False);
  FQueue := AQueue;
  FOwner := AOwner;
  FreeOnTerminate := False;
end;

procedure TJobRunner.HandleError(E: Exception);
var
  Handled: Boolean;
begin
  Handled := False;
  if Assigned(FOnError) then
    Synchronize(
      procedure
      begin
        FOnError(Self, E, Handled);
      end);
  if not Handled then
    TThread.Queue(nil,
      procedure
      begin
        raise Exception.Create(E.Message);
      end);
end;

procedure TJobRunner.Execute;
var
  Job: IJob;
begin
  NameThreadForDebugging('Orvane Job Runner');
  while not Terminated do
  begin
    if not FQueue.Pop(Job, 50) then
      Continue;
    try
      Job.Execute;
    except
      on E: Exception do
        HandleError(E);
    end;
    Job := nil;
  end;
end;

{ TJobHelper }

function TJobHelper.IsFinished: Boolean;
begin
  Result := State in FinishedStates;
end;

function TJobHelper.StateText: string;
begin
  Result := StateTexts[State];
end;

function RunAll(const Jobs: array of IJob): TJobStates;
var
  Job: IJob;
begin
  Result := [];
  for Job in Jobs do
  begin
    try
      Job.Execute;
    except
      // Failures are reported through the state.
    end;
    Include(Result, Job.State);
  end;
end;

function FindJobName(AClass: TJobClass): string;
var
  Context: TRttiContext;
  Attr: TCustomAttribute;
begin
  Result := AClass.ClassName;
  Context := TRttiContext.Create;
  try
    for Attr in Context.GetType(AClass).GetAttributes do
      if Attr is JobNameAttribute then
        Exit(JobNameAttribute(Attr).Name);
  finally
    Context.Free;
  end;
end;

end.
