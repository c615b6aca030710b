unit Orvane.Geometry;

// Points, vectors, rectangles and the arithmetic on them.

{$IFDEF MSWINDOWS}
  {$DEFINE HAS_WINAPI_RECT}
{$ENDIF}
{$IF CompilerVersion >= 35}
  {$DEFINE HAS_INLINE_VARS}
{$ELSE}
  {$MESSAGE FATAL 'This unit needs a newer compiler'}
{$IFEND}

interface

uses
  System.Types, System.Math;

const
  Epsilon = 1E-6;
  HalfPi = Pi / 2;
  DegPerRad: Double = 57.29577951308232;
  MaxPolygonPoints = 1 shl 12;
  OriginX = 0;
  OriginY = OriginX;
  AxisNames: array[0..2] of string = ('X', 'Y', 'Z');
  UnitSquare: array[0..3, 0..1] of Single = ((0, 0), (1, 0), (1, 1), (0, 1));

type
  TFloat = Double;
  PVector2 = ^TVector2;

  TVector2 = record
  private
    function GetLength: TFloat;
    procedure SetLength(const Value: TFloat);
  public
    X, Y: TFloat;
    constructor Create(AX, AY: TFloat);
    class function Zero: TVector2; static; inline;
    class operator Add(const A, B: TVector2): TVector2;
    class operator Subtract(const A, B: TVector2): TVector2;
    class operator Multiply(const A: TVector2; Factor: TFloat): TVector2;
    class operator Equal(const A, B: TVector2): Boolean;
    class operator NotEqual(const A, B: TVector2): Boolean;
    class operator Negative(const A: TVector2): TVector2;
    class operator Implicit(const P: TPoint): TVector2;
    function Dot(const Other: TVector2): TFloat;
    function Normalized: TVector2;
    function Rotated(Angle: TFloat): TVector2;
    property Length: TFloat read GetLength write SetLength;
  end;

  TRectF = record
    case Integer of
      0: (Left, Top, Right, Bottom: TFloat);
      1: (TopLeft, BottomRight: TVector2);
  end;

  TShapeKind = (skNone, skPoint, skSegment, skPolygon = 10, skCircle);
  TShapeKinds = set of TShapeKind;
  TQuadrant = 1..4;
  TLetter = 'A'..'Z';
  TPolygon = array of TVector2;
  TMatrix3 = array[0..2, 0..2] of TFloat;

  TShapeRecord = packed record
    Id: Cardinal;
    case Kind: TShapeKind of
      skPoint: (Position: TVector2);
      skSegment: (StartPoint, EndPoint: TVector2);
      skCircle: (Center: TVector2; Radius: TFloat);
      skPolygon: (PointCount: Integer; Points: PVector2);
  end;

  TVector2Helper = record helper for TVector2
    function ToString: string;
    function IsZero: Boolean;
  end;

  TMatrixHelper = record helper for TMatrix3
    class function Identity: TMatrix3; static;
    function Transform(const V: TVector2): TVector2;
  end;

  TIntersection = (inNone, inPoint, inOverlap);

function SameFloat(A, B: TFloat): Boolean; inline;
function Clamp(Value, Low, High: TFloat): TFloat;
function Intersect(const A1, A2, B1, B2: TVector2; out Hit: TVector2): TIntersection;
function PolygonArea(const Polygon: TPolygon): TFloat;
function PointInPolygon(const P: TVector2; const Polygon: TPolygon): Boolean;
function Multiply(const A, B: TMatrix3): TMatrix3;
function Quadrant(const V: TVector2): TQuadrant;

var
  DefaultTolerance: TFloat = Epsilon;
  LastIntersection: TIntersection;

implementation

uses
  System.SysUtils;

const
  KindNames: array[TShapeKind] of string = ('none', 'point', 'segment', 'polygon', 'circle');
  IdentityMatrix: TMatrix3 = ((1, 0, 0), (0, 1, 0), (0, 0, 1));
  Origin: TVector2 = (X: 0; Y: 0);

{ TVector2 }

constructor TVector2.Create(AX, AY: TFloat);
begin
  X := AX;
  Y := AY;
end;

class function TVector2.Zero: TVector2;
begin
  Result := Origin;
end;

function TVector2.GetLength: TFloat;
begin
  Result := Sqrt(X * X + Y * Y);
end;

procedure TVector2.SetLength(const Value: TFloat);
var
  L: TFloat;
begin
  L := GetLength;
  if L > Epsilon then
  begin
    X := X / L * Value;
    Y := Y / L * Value;
  end;
end;

class operator TVector2.Add(const A, B: TVector2): TVector2;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

class operator TVector2.Subtract(const A, B: TVector2): TVector2;
begin
  Result := TVector2.Create(A.X - B.X, A.Y - B.Y);
end;

class operator TVector2.Multiply(const A: TVector2; Factor: TFloat): TVector2;
begin
  Result := TVector2.Create(A.X * Factor, A.Y * Factor);
end;

class operator TVector2.Equal(const A, B: TVector2): Boolean;
begin
  Result := SameFloat(A.X, B.X) and SameFloat(A.Y, B.Y);
end;

class operator TVector2.NotEqual(const A, B: TVector2): Boolean;
begin
  Result := not (A = B);
end;

class operator TVector2.Negative(const A: TVector2): TVector2;
begin
  Result := TVector2.Create(-A.X, -A.Y);
end;

class operator TVector2.Implicit(const P: TPoint): TVector2;
begin
  Result := TVector2.Create(P.X, P.Y);
end;

function TVector2.Dot(const Other: TVector2): TFloat;
begin
  Result := X * Other.X + Y * Other.Y;
end;

function TVector2.Normalized: TVector2;
begin
  Result := Self;
  Result.Length := 1.0;
end;

function TVector2.Rotated(Angle: TFloat): TVector2;
var
  S, C: TFloat;
begin
  SinCos(Angle, S, C);
  Result.X := X * C - Y * S;
  Result.Y := X * S + Y * C;
end;

{ TVector2Helper }

function TVector2Helper.ToString: string;
begin
  Result := Format('(%.3f; %.3f)', [X, Y]);
end;

function TVector2Helper.IsZero: Boolean;
begin
  Result := SameFloat(X, 0) and SameFloat(Y, 0);
end;

{ TMatrixHelper }

class function TMatrixHelper.Identity: TMatrix3;
begin
  Result := IdentityMatrix;
end;

function TMatrixHelper.Transform(const V: TVector2): TVector2;
begin
  Result.X := Self[0, 0] * V.X + Self[1, 0] * V.Y + Self[2, 0];
  Result.Y := Self[0, 1] * V.X + Self[1, 1] * V.Y + Self[2, 1];
end;

function SameFloat(A, B: TFloat): Boolean;
begin
  Result := Abs(A - B) <= DefaultTolerance;
end;

function Clamp(Value, Low, High: TFloat): TFloat;
begin
  if Value < Low then
    Result := Low
  else if Value > High then
    Result := High
  else
    Result := Value;
end;

function Intersect(const A1, A2, B1, B2: TVector2; out Hit: TVector2): TIntersection;
var
  D, T, U: TFloat;
  R, S: TVector2;
begin
  R := A2 - A1;
  S := B2 - B1;
  D := R.X * S.Y - R.Y * S.X;
  if Abs(D) < Epsilon then
  begin
    Hit := TVector2.Zero;
    if Abs((B1 - A1).X * R.Y - (B1 - A1).Y * R.X) < Epsilon then
      Exit(inOverlap)
    else
      Exit(inNone);
  end;
  T := ((B1.X - A1.X) * S.Y - (B1.Y - A1.Y) * S.X) / D;
  U := ((B1.X - A1.X) * R.Y - (B1.Y - A1.Y) * R.X) / D;
  if (T >= 0) and (T <= 1) and (U >= 0) and (U <= 1) then
  begin
    Hit := A1 + R * T;
    Result := inPoint;
  end
  else
    Result := inNone;
  LastIntersection := Result;
end;

function PolygonArea(const Polygon: TPolygon): TFloat;
var
  I, J: Integer;
begin
  Result := 0;
  if System.Length(Polygon) < 3 then
    Exit;
  J := High(Polygon);
  for I := 0 to High(Polygon) do
  begin
    Result := Result + (Polygon[J].X + Polygon[I].X) * (Polygon[J].Y - Polygon[I].Y);
    J := I;
  end;
  Result := Abs(Result) / 2;
end;

function PointInPolygon(const P: TVector2; const Polygon: TPolygon): Boolean;
var
  I, J: Integer;
begin
  Result := False;
  J := High(Polygon);
  for I := Low(Polygon) to High(Polygon) do
  begin
    if ((Polygon[I].Y > P.Y) <> (Polygon[J].Y > P.Y)) and
       (P.X < (Polygon[J].X - Polygon[I].X) * (P.Y - Polygon[I].Y) / (Polygon[J].Y - Polygon[I].Y) + Polygon[I].X) then
      Result := not Result;
    J := I;
  end;
end;

function Multiply(const A, B: TMatrix3): TMatrix3;
var
  Row, Col, K: Integer;
  Sum: TFloat;
begin
  for Row := 0 to 2 do
    for Col := 0 to 2 do
    begin
      Sum := 0;
      for K := 0 to 2 do
        Sum := Sum + A[Row, K] * B[K, Col];
      Result[Row, Col] := Sum;
    end;
end;

function Quadrant(const V: TVector2): TQuadrant;
begin
  case Ord(V.X < 0) shl 1 or Ord(V.Y < 0) of
    0: Result := 1;
    1: Result := 4;
    2: Result := 2;
  else
    Result := 3;
  end;
end;

function DescribeShape(const Shape: TShapeRecord): string;
begin
  case Shape.Kind of
    skNone:
      Result := KindNames[skNone];
    skPoint:
      Result := 'point ' + Shape.Position.ToString;
    skSegment:
      Result := Format('segment %s-%s', [Shape.StartPoint.ToString, Shape.EndPoint.ToString]);
    skCircle:
      begin
        Result := 'circle at ' + Shape.Center.ToString;
        Result := Result + ' r=' + FloatToStr(Shape.Radius);
      end;
    skPolygon:
      Result := Format('polygon of %d points', [Shape.PointCount]);
  end;
end;

function KindsToText(Kinds: TShapeKinds): string;
var
  K: TShapeKind;
begin
  Result := '';
  for K := Low(TShapeKind) to High(TShapeKind) do
    if K in Kinds then
    begin
      if Result <> '' then
        Result := Result + ',';
      Result := Result + KindNames[K];
    end;
  if Kinds * [skPoint, skCircle] <> [] then
    Result := '[' + Result + ']';
end;

initialization
  DefaultTolerance := Epsilon;
finalization
  LastIntersection := inNone;
end.
