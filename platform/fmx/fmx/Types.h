#pragma once
// Basic FMX types: colours, corners and sides, mouse and layout enumerations, TPosition and TBounds,
// the object tree root TFmxObject (parent and children, update brackets, trigger animations and
// effects by name) and the registration of FMX classes for streaming.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Set.h"

namespace fmx {

using rtl::TPointF;
using rtl::TRectF;
using rtl::TSizeF;

// $AARRGGBB, straight alpha.
using TAlphaColor = uint32_t;
struct TAlphaColors {
  static constexpr TAlphaColor Null = 0x00000000;
  static constexpr TAlphaColor Black = 0xFF000000;
  static constexpr TAlphaColor White = 0xFFFFFFFF;
  static constexpr TAlphaColor Red = 0xFFFF0000;
  static constexpr TAlphaColor Lime = 0xFF00FF00;
  static constexpr TAlphaColor Blue = 0xFF0000FF;
  static constexpr TAlphaColor Yellow = 0xFFFFFF00;
  static constexpr TAlphaColor Orange = 0xFFFFA500;
  static constexpr TAlphaColor Gray = 0xFF808080;
  static constexpr TAlphaColor Silver = 0xFFC0C0C0;
  static constexpr TAlphaColor Navy = 0xFF000080;
  static constexpr TAlphaColor Teal = 0xFF008080;
  static constexpr TAlphaColor Green = 0xFF008000;
  static constexpr TAlphaColor Purple = 0xFF800080;
  static constexpr TAlphaColor Crimson = 0xFFDC143C;
  static constexpr TAlphaColor Dodgerblue = 0xFF1E90FF;
  static constexpr TAlphaColor Gold = 0xFFFFD700;
  static constexpr TAlphaColor Seagreen = 0xFF2E8B57;
  static constexpr TAlphaColor Whitesmoke = 0xFFF5F5F5;
  static constexpr TAlphaColor Shape = 0xFFE0E0E0;  // default fill of shapes
};

enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
using TCorners = rtl::TSet<TCorner>;
inline constexpr TCorners AllCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};

enum class TSide { Top, Left, Bottom, Right };
using TSides = rtl::TSet<TSide>;
inline constexpr TSides AllSides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right};

enum class TCornerType { Round, Bevel, InnerRound, InnerLine };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::TSet<TShiftStateItem>;

enum class TAlignLayout { None, Top, Left, Right, Bottom, Client, Contents, Center, VertCenter, HorzCenter };
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = rtl::TSet<TAnchorKind>;
inline constexpr TAnchors AnchorAlign{TAnchorKind::akLeft, TAnchorKind::akTop};
enum class TDragMode { dmManual, dmAutomatic };
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;

// A point property with its own default (position, scale, rotation centre).
class TPosition : public rtl::TPersistent {
  OV_CLASS(TPosition, rtl::TPersistent)
public:
  explicit TPosition(const TPointF& ADefaultValue = TPointF()) : FDefaultValue(ADefaultValue), FX(ADefaultValue.X), FY(ADefaultValue.Y) {}
  void Assign(rtl::TPersistent* Source) override;

  float GetX() const { return FX; }
  float GetY() const { return FY; }
  void SetX(float V);
  void SetY(float V);
  TPointF GetPoint() const { return {FX, FY}; }
  void SetPoint(const TPointF& P);
  const TPointF& DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const TPointF& P) { FDefaultValue = P; }
  bool StoreX() const;
  bool StoreY() const;

  rtl::TNotifyEvent OnChange;

private:
  void Changed();
  TPointF FDefaultValue;
  float FX, FY;
};

// Four edge distances (margins, padding).
class TBounds : public rtl::TPersistent {
  OV_CLASS(TBounds, rtl::TPersistent)
public:
  explicit TBounds(const TRectF& ADefaultValue = TRectF()) : FDefaultValue(ADefaultValue), FRect(ADefaultValue) {}
  void Assign(rtl::TPersistent* Source) override;

  float GetLeft() const { return FRect.Left; }
  float GetTop() const { return FRect.Top; }
  float GetRight() const { return FRect.Right; }
  float GetBottom() const { return FRect.Bottom; }
  void SetLeft(float V) { SetSide(FRect.Left, V); }
  void SetTop(float V) { SetSide(FRect.Top, V); }
  void SetRight(float V) { SetSide(FRect.Right, V); }
  void SetBottom(float V) { SetSide(FRect.Bottom, V); }
  TRectF Rect() const { return FRect; }
  void SetRect(const TRectF& R);
  // R shrunk by these distances on every side.
  TRectF PaddingRect(const TRectF& R) const;
  bool StoreLeft() const;
  bool StoreTop() const;
  bool StoreRight() const;
  bool StoreBottom() const;

  rtl::TNotifyEvent OnChange;

private:
  void SetSide(float& Side, float V);
  TRectF FDefaultValue;
  TRectF FRect;
};

// The root of every FMX object tree: components that have a parent and children. A parent frees its
// children when it is freed.
class TFmxObject : public rtl::TComponent {
  OV_CLASS(TFmxObject, rtl::TComponent)
public:
  explicit TFmxObject(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  ~TFmxObject() override;

  TFmxObject* Parent() const { return FParent; }
  void SetParent(TFmxObject* AParent);
  void AddObject(TFmxObject* AObject);
  void RemoveObject(TFmxObject* AObject);
  int ChildrenCount() const { return static_cast<int>(FChildren.size()); }
  TFmxObject* Children(int Index) const;

  // Whether form files write this object (children are written when stored).
  bool GetStored() const { return FStored; }
  void SetStored(bool V) { FStored = V; }

  // Update brackets nest and reach the children; the outermost EndUpdate calls DoEndUpdate.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  bool IsUpdating() const { return FUpdating > 0; }
  int UpdateCount() const { return FUpdating; }

  // Starts the child animations whose Trigger or TriggerInverse names ATrigger and whose condition
  // holds on AInstance's current property values ("IsMouseOver=true;IsPressed=false").
  void StartTriggerAnimation(TFmxObject* AInstance, const std::string& ATrigger);
  // Lets the child effects whose Trigger names ATrigger switch on or off by their condition.
  void ApplyTriggerEffect(TFmxObject* AInstance, const std::string& ATrigger);

  // Reading state set by the form reader around the reading of properties.
  void SetReading(bool Value);
  bool IsReading() const { return ComponentState().Contains(rtl::TComponentStateItem::csReading); }
  bool IsLoading() const { return ComponentState().Contains(rtl::TComponentStateItem::csLoading); }
  bool IsDesigning() const { return ComponentState().Contains(rtl::TComponentStateItem::csDesigning); }

protected:
  virtual void DoAddObject(TFmxObject* AObject);
  virtual void DoRemoveObject(TFmxObject* AObject);
  virtual void ParentChanged() {}
  virtual void DoEndUpdate() {}
  virtual void ChildrenChanged() {}

private:
  TFmxObject* FParent = nullptr;
  std::vector<TFmxObject*> FChildren;
  bool FStored = true;
  int FUpdating = 0;
};

// Whether every "Name=Value" condition of Trigger holds on Instance (property values compared by their
// text, ignoring case); Mentions is set when one of the conditions names Property.
bool EvaluateTrigger(rtl::TObject* Instance, const std::string& Trigger, const std::string& Property, bool& Mentions);

// Registers classes for streaming (creation by name) and as FMX classes, once each, in order.
void RegisterFmxClasses(std::initializer_list<rtl::TClass> Classes);
// Every class registered through RegisterFmxClasses, in registration order.
std::vector<rtl::TClass> RegisteredFmxClasses();

// The library's own initialization (run when it is loaded): registers its streamable classes.
void InitializeFmx();
void FinalizeFmx();

}  // namespace fmx

OV_ENUM_INFO(fmx::TCorner, "TCorner", "TopLeft", "TopRight", "BottomLeft", "BottomRight")
OV_ENUM_INFO(fmx::TSide, "TSide", "Top", "Left", "Bottom", "Right")
OV_ENUM_INFO(fmx::TCornerType, "TCornerType", "Round", "Bevel", "InnerRound", "InnerLine")
OV_ENUM_INFO(fmx::TMouseButton, "TMouseButton", "mbLeft", "mbRight", "mbMiddle")
OV_ENUM_INFO(fmx::TAlignLayout, "TAlignLayout", "None", "Top", "Left", "Right", "Bottom", "Client", "Contents",
             "Center", "VertCenter", "HorzCenter")
OV_ENUM_INFO(fmx::TAnchorKind, "TAnchorKind", "akLeft", "akTop", "akRight", "akBottom")
OV_ENUM_INFO(fmx::TDragMode, "TDragMode", "dmManual", "dmAutomatic")
