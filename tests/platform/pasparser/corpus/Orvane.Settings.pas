unit Orvane.Settings deprecated 'Use Orvane.Options instead';

interface

uses
  System.SysUtils, System.Classes, System.IniFiles, System.Generics.Collections;

type
  SettingAttribute = class(TCustomAttribute)
  private
    FSection, FKey: string;
  public
    constructor Create(const ASection, AKey: string);
    property Section: string read FSection;
    property Key: string read FKey;
  end;

  TSettingsStore = class;

  TSettingKind = (skString, skInteger, skBoolean, skFloat);

  TSettings = class(TPersistent)
  public type
    TChangeKind = (ckValue, ckReset, ckLoaded);
    TChangeEvent = procedure(Sender: TSettings; Kind: TChangeKind) of object;

    TEntry = record
      Name: string;
      Kind: TSettingKind;
      Default: Variant;
      class function Make(const AName: string; AKind: TSettingKind): TEntry; static;
    end;

    TGroup = class
    strict private
      FName: string;
      FEntries: TList<TEntry>;
    public
      type
        TFilter = reference to function(const E: TEntry): Boolean;
      const
        MaxEntries = 256;
      constructor Create(const AName: string);
      destructor Destroy; override;
      procedure Add(const Entry: TEntry);
      function Find(const Name: string; out Entry: TEntry): Boolean;
      function Select(const Filter: TFilter): TArray<TEntry>;
      property Name: string read FName;
    end;
  private
    class var FInstance: TSettings;
    class function GetInstance: TSettings; static;
  private
    FStore: TSettingsStore;
    FGroups: TObjectList<TGroup>;
    FOnChange: TChangeEvent;
    FUpdating: Integer;
    FDirty: Boolean;
    [Setting('Editor', 'TabWidth')]
    FTabWidth: Integer;
    [Setting('Editor', 'FontName')]
    FFontName: string;
    [Setting('Threads', 'ShowCpu')]
    FShowCpu: Boolean;
    FScale: Double;
    procedure SetTabWidth(const Value: Integer);
    procedure SetFontName(const Value: string);
    procedure SetShowCpu(const Value: Boolean);
    function GetGroup(const Name: string): TGroup;
    function GetGroupCount: Integer;
  protected
    procedure AssignTo(Dest: TPersistent); override;
    procedure Changed(Kind: TChangeKind); dynamic;
  public
    constructor Create(AStore: TSettingsStore);
    destructor Destroy; override;
    procedure BeginUpdate;
    procedure EndUpdate;
    procedure Load;
    procedure Save;
    procedure Reset;
    class property Instance: TSettings read GetInstance;
    property Groups[const Name: string]: TGroup read GetGroup;
    property GroupCount: Integer read GetGroupCount;
    property OnChange: TChangeEvent read FOnChange write FOnChange;
  published
    property TabWidth: Integer read FTabWidth write SetTabWidth default 2;
    property FontName: string read FFontName write SetFontName stored True;
    property ShowCpu: Boolean read FShowCpu write SetShowCpu default True;
    property Scale: Double read FScale write FScale;
  end;

  TSettingsStore = class abstract
  public
    function ReadString(const Section, Key, Default: string): string; virtual; abstract;
    function ReadInteger(const Section, Key: string; Default: Integer): Integer; virtual;
    function ReadBool(const Section, Key: string; Default: Boolean): Boolean; virtual;
    procedure WriteString(const Section, Key, Value: string); virtual; abstract;
    procedure WriteInteger(const Section, Key: string; Value: Integer); virtual;
    procedure WriteBool(const Section, Key: string; Value: Boolean); virtual;
  end;

  TIniSettingsStore = class(TSettingsStore)
  private
    FIni: TMemIniFile;
  public
    constructor Create(const FileName: string);
    destructor Destroy; override;
    function ReadString(const Section, Key, Default: string): string; override;
    procedure WriteString(const Section, Key, Value: string); override;
    procedure Flush;
  end;

  TMemorySettingsStore = class(TSettingsStore)
  private
    FValues: TDictionary<string, string>;
    class function MakeKey(const Section, Key: string): string; inline;
  public
    constructor Create;
    destructor Destroy; override;
    function ReadString(const Section, Key, Default: string): string; override;
    procedure WriteString(const Section, Key, Value: string); override;
  end;

  TStringsHelper = class helper for TStrings
    function ValueOrDefault(const Name, Default: string): string;
  end;

  TIntegerHelper = record helper for Integer
    function Clamp(Low, High: Integer): Integer;
    function ToHex: string;
  end;

implementation

uses
  System.Variants, System.Rtti;

{ SettingAttribute }

constructor SettingAttribute.Create(const ASection, AKey: string);
begin
  inherited Create;
  FSection := ASection;
  FKey := AKey;
end;

{ TSettings.TEntry }

class function TSettings.TEntry.Make(const AName: string; AKind: TSettingKind): TEntry;
begin
  Result.Name := AName;
  Result.Kind := AKind;
  case AKind of
    skString: Result.Default := '';
    skInteger: Result.Default := 0;
    skBoolean: Result.Default := False;
    skFloat: Result.Default := 0.0;
  end;
end;

{ TSettings.TGroup }

constructor TSettings.TGroup.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  FEntries := TList<TEntry>.Create;
end;

destructor TSettings.TGroup.Destroy;
begin
  FEntries.Free;
  inherited;
end;

procedure TSettings.TGroup.Add(const Entry: TEntry);
begin
  if FEntries.Count >= MaxEntries then
    raise EListError.CreateFmt('Group %s is full', [FName]);
  FEntries.Add(Entry);
end;

function TSettings.TGroup.Find(const Name: string; out Entry: TEntry): Boolean;
begin
  for var E in FEntries do
    if SameText(E.Name, Name) then
    begin
      Entry := E;
      Exit(True);
    end;
  Result := False;
end;

function TSettings.TGroup.Select(const Filter: TFilter): TArray<TEntry>;
var
  Selected: TList<TEntry>;
begin
  Selected := TList<TEntry>.Create;
  try
    for var E in FEntries do
      if Filter(E) then
        Selected.Add(E);
    Result := Selected.ToArray;
  finally
    Selected.Free;
  end;
end;

{ TSettings }

class function TSettings.GetInstance: TSettings;
begin
  if FInstance = nil then
    FInstance := TSettings.Create(TMemorySettingsStore.Create);
  Result := FInstance;
end;

constructor TSettings.Create(AStore: TSettingsStore);
begin
  inherited Create;
  FStore := AStore;
  FGroups := TObjectList<TGroup>.Create(True);
  FTabWidth := 2;
  FShowCpu := True;
  FScale := 1.0;
end;

destructor TSettings.Destroy;
begin
  FGroups.Free;
  FStore.Free;
  inherited Destroy;
end;

procedure TSettings.SetTabWidth(const Value: Integer);
begin
  if FTabWidth <> Value then
  begin
    FTabWidth := Value.Clamp(1, 16);
    Changed(ckValue);
  end;
end;

procedure TSettings.SetFontName(const Value: string);
begin
  if FFontName <> Value then
  begin
    FFontName := Value;
    Changed(ckValue);
  end;
end;

procedure TSettings.SetShowCpu(const Value: Boolean);
begin
  if FShowCpu <> Value then
  begin
    FShowCpu := Value;
    Changed(ckValue);
  end;
end;

function TSettings.GetGroup(const Name: string): TGroup;
begin
  for Result in FGroups do
    if SameText(Result.Name, Name) then
      Exit;
  Result := TGroup.Create(Name);
  FGroups.Add(Result);
end;

function TSettings.GetGroupCount: Integer;
begin
  Result := FGroups.Count;
end;

procedure TSettings.AssignTo(Dest: TPersistent);
begin
  if Dest is TSettings then
    with TSettings(Dest) do
    begin
      BeginUpdate;
      try
        TabWidth := Self.TabWidth;
        FontName := Self.FontName;
        ShowCpu := Self.ShowCpu;
        Scale := Self.Scale;
      finally
        EndUpdate;
      end;
    end
  else
    inherited AssignTo(Dest);
end;

procedure TSettings.Changed(Kind: TChangeKind);
begin
  if FUpdating > 0 then
  begin
    FDirty := True;
    Exit;
  end;
  if Assigned(FOnChange) then
    FOnChange(Self, Kind);
end;

procedure TSettings.BeginUpdate;
begin
  Inc(FUpdating);
end;

procedure TSettings.EndUpdate;
begin
  Dec(FUpdating);
  if (FUpdating = 0) and FDirty then
  begin
    FDirty := False;
    Changed(ckValue);
  end;
end;

procedure TSettings.Load;
var
  Context: TRttiContext;
  Field: TRttiField;
  Attr: TCustomAttribute;
  Setting: SettingAttribute;
begin
  BeginUpdate;
  try
    for Field in Context.GetType(ClassType).GetFields do
      for Attr in Field.GetAttributes do
      begin
        if not (Attr is SettingAttribute) then
          Continue;
        Setting := SettingAttribute(Attr);
        case Field.FieldType.TypeKind of
          tkInteger:
            Field.SetValue(Self, FStore.ReadInteger(Setting.Section, Setting.Key, Field.GetValue(Self).AsInteger));
          tkUString, tkString:
            Field.SetValue(Self, FStore.ReadString(Setting.Section, Setting.Key, Field.GetValue(Self).AsString));
          tkEnumeration:
            Field.SetValue(Self, FStore.ReadBool(Setting.Section, Setting.Key, Field.GetValue(Self).AsBoolean));
        end;
      end;
  finally
    EndUpdate;
  end;
  Changed(ckLoaded);
end;

procedure TSettings.Save;
begin
  FStore.WriteInteger('Editor', 'TabWidth', FTabWidth);
  FStore.WriteString('Editor', 'FontName', FFontName);
  FStore.WriteBool('Threads', 'ShowCpu', FShowCpu);
end;

procedure TSettings.Reset;
begin
  BeginUpdate;
  try
    TabWidth := 2;
    FontName := '';
    ShowCpu := True;
  finally
    EndUpdate;
  end;
  Changed(ckReset);
end;

{ TSettingsStore }

function TSettingsStore.ReadInteger(const Section, Key: string; Default: Integer): Integer;
begin
  Result := StrToIntDef(ReadString(Section, Key, ''), Default);
end;

function TSettingsStore.ReadBool(const Section, Key: string; Default: Boolean): Boolean;
const
  TrueTexts: array[0..2] of string = ('1', 'true', 'yes');
var
  Text: string;
begin
  Text := LowerCase(ReadString(Section, Key, ''));
  if Text = '' then
    Exit(Default);
  Result := (Text = TrueTexts[0]) or (Text = TrueTexts[1]) or (Text = TrueTexts[2]);
end;

procedure TSettingsStore.WriteInteger(const Section, Key: string; Value: Integer);
begin
  WriteString(Section, Key, IntToStr(Value));
end;

procedure TSettingsStore.WriteBool(const Section, Key: string; Value: Boolean);
begin
  WriteString(Section, Key, BoolToStr(Value, True));
end;

{ TIniSettingsStore }

constructor TIniSettingsStore.Create(const FileName: string);
begin
  inherited Create;
  FIni := TMemIniFile.Create(FileName, TEncoding.UTF8);
end;

destructor TIniSettingsStore.Destroy;
begin
  Flush;
  FIni.Free;
  inherited;
end;

function TIniSettingsStore.ReadString(const Section, Key, Default: string): string;
begin
  Result := FIni.ReadString(Section, Key, Default);
end;

procedure TIniSettingsStore.WriteString(const Section, Key, Value: string);
begin
  FIni.WriteString(Section, Key, Value);
end;

procedure TIniSettingsStore.Flush;
begin
  FIni.UpdateFile;
end;

{ TMemorySettingsStore }

class function TMemorySettingsStore.MakeKey(const Section, Key: string): string;
begin
  Result := LowerCase(Section + '/' + Key);
end;

constructor TMemorySettingsStore.Create;
begin
  inherited;
  FValues := TDictionary<string, string>.Create;
end;

destructor TMemorySettingsStore.Destroy;
begin
  FValues.Free;
  inherited;
end;

function TMemorySettingsStore.ReadString(const Section, Key, Default: string): string;
begin
  if not FValues.TryGetValue(MakeKey(Section, Key), Result) then
    Result := Default;
end;

procedure TMemorySettingsStore.WriteString(const Section, Key, Value: string);
begin
  FValues.AddOrSetValue(MakeKey(Section, Key), Value);
end;

{ TStringsHelper }

function TStringsHelper.ValueOrDefault(const Name, Default: string): string;
begin
  Result := Values[Name];
  if Result = '' then
    Result := Default;
end;

{ TIntegerHelper }

function TIntegerHelper.Clamp(Low, High: Integer): Integer;
begin
  if Self < Low then
    Result := Low
  else if Self > High then
    Result := High
  else
    Result := Self;
end;

function TIntegerHelper.ToHex: string;
begin
  Result := IntToHex(Self, 8);
end;

initialization

finalization
  FreeAndNil(TSettings.FInstance);

end.
