#pragma once
// Device-independent outlines for the raster core: figures of straight and cubic segments in double
// precision, and the affine transformation that places them on a surface.
#include <cstddef>
#include <vector>

namespace gfx {

// x' = XX*x + XY*y + X0, y' = YX*x + YY*y + Y0.
struct TAffine {
  double XX = 1, YX = 0, XY = 0, YY = 1, X0 = 0, Y0 = 0;

  static TAffine Identity() { return {}; }
  static TAffine Translation(double DX, double DY) { return {1, 0, 0, 1, DX, DY}; }
  static TAffine Scaling(double SX, double SY) { return {SX, 0, 0, SY, 0, 0}; }
  // Clockwise on a y-down surface for a positive angle (radians).
  static TAffine Rotation(double Radians);

  // The transformation that applies this one first, then B.
  TAffine Then(const TAffine& B) const;
  TAffine Inverse() const;  // identity when singular
  void Apply(double& X, double& Y) const {
    const double NX = XX * X + XY * Y + X0;
    Y = YX * X + YY * Y + Y0;
    X = NX;
  }
  friend bool operator==(const TAffine&, const TAffine&) = default;
};

enum class TFillRule { NonZero, EvenOdd };

class TPath {
public:
  enum class TKind { MoveTo, LineTo, CurveTo, Close };
  struct TElement {
    TKind Kind;
    double X[3];  // CurveTo: two control points and the end point; MoveTo/LineTo: X[0], Y[0]
    double Y[3];
  };

  void Clear() { FElements.clear(); }
  bool IsEmpty() const { return FElements.empty(); }
  size_t Count() const { return FElements.size(); }
  const TElement& operator[](size_t I) const { return FElements[I]; }
  const std::vector<TElement>& Elements() const { return FElements; }

  void MoveTo(double X, double Y);
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  void Close();
  // Convenience figures (each a closed figure of its own).
  void AddRect(double X, double Y, double W, double H);
  void AddEllipse(double CX, double CY, double RX, double RY);

  // A copy with every point mapped through M.
  TPath Transformed(const TAffine& M) const;

private:
  std::vector<TElement> FElements;
};

// Whether the point lies inside the filled path as the rasterizer decides it for a pixel centre with
// antialiasing off, so a hit test agrees with what FillPath paints.
bool PathContains(const TPath& Path, double X, double Y, TFillRule Rule);

}  // namespace gfx
