program OrvaneTool;

{$APPTYPE CONSOLE}
{$R *.res}

uses
  System.SysUtils,
  System.Classes,
  Orvane.Collections in 'Orvane.Collections.pas',
  Orvane.TextUtils in 'Orvane.TextUtils.pas',
  Orvane.Jobs in 'Orvane.Jobs.pas';

type
  TCommand = (cmHelp, cmCount, cmWrap, cmRun);

  TOptions = record
    Command: TCommand;
    Width: Integer;
    Files: TArray<string>;
    Verbose: Boolean;
  end;

const
  CommandNames: array[TCommand] of string = ('help', 'count', 'wrap', 'run');
  ExitUsage = 2;

var
  Options: TOptions;
  ExitStatus: Integer = 0;

procedure Usage;
begin
  Writeln('usage: OrvaneTool <command> [options] files...');
  Writeln;
  for var C := Low(TCommand) to High(TCommand) do
    Writeln('  ', CommandNames[C]:8, ' ', Ord(C));
end;

function ParseOptions(out Opts: TOptions): Boolean;
var
  I: Integer;
  Arg: string;
  Found: Boolean;
begin
  Opts := Default(TOptions);
  Opts.Width := 72;
  Result := ParamCount >= 1;
  if not Result then
    Exit;
  Found := False;
  for var C := Low(TCommand) to High(TCommand) do
    if SameText(ParamStr(1), CommandNames[C]) then
    begin
      Opts.Command := C;
      Found := True;
      Break;
    end;
  if not Found then
    Exit(False);
  I := 2;
  while I <= ParamCount do
  begin
    Arg := ParamStr(I);
    if Arg.StartsWith('--width=') then
      Opts.Width := StrToIntDef(Arg.Substring(8), Opts.Width)
    else if (Arg = '-v') or (Arg = '--verbose') then
      Opts.Verbose := True
    else
      Opts.Files := Opts.Files + [Arg];
    Inc(I);
  end;
end;

function LoadText(const FileName: string): string;
var
  Lines: TStringList;
begin
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile(FileName, TEncoding.UTF8);
    Result := Lines.Text;
  finally
    Lines.Free;
  end;
end;

procedure RunCount(const Opts: TOptions);
var
  Total: Integer;
begin
  Total := 0;
  for var F in Opts.Files do
  begin
    var N := CountLines(LoadText(F));
    if Opts.Verbose then
      Writeln(Format('%6d %s', [N, F]));
    Inc(Total, N);
  end;
  Writeln(Total);
end;

procedure RunWrap(const Opts: TOptions);
begin
  for var F in Opts.Files do
    Writeln(WrapText(LoadText(F), Opts.Width));
end;

procedure RunJobs(const Opts: TOptions);
var
  Jobs: TArray<IJob>;
  States: TJobStates;
begin
  SetLength(Jobs, Length(Opts.Files));
  for var I := 0 to High(Opts.Files) do
  begin
    var Name := Opts.Files[I];
    Jobs[I] := TAnonymousJob.Create(Name,
      procedure(const Job: TObject)
      begin
        Writeln('running ', (Job as TJob).Name);
      end);
  end;
  States := RunAll(Jobs);
  if jsFailed in States then
    ExitStatus := 1;
end;

begin
  try
    if not ParseOptions(Options) then
    begin
      Usage;
      Halt(ExitUsage);
    end;
    case Options.Command of
      cmHelp: Usage;
      cmCount: RunCount(Options);
      cmWrap: RunWrap(Options);
      cmRun: RunJobs(Options);
    end;
  except
    on E: EFileNotFoundException do
    begin
      Writeln(ErrOutput, 'file not found: ', E.Message);
      ExitStatus := 3;
    end;
    on E: Exception do
    begin
      Writeln(ErrOutput, E.ClassName, ': ', E.Message);
      ExitStatus := 1;
    end;
  end;
  ExitCode := ExitStatus;
end.
