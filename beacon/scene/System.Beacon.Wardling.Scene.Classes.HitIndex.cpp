// The scene's hit index (unit System.Beacon.Wardling.Scene.Classes): its nodes in paint order with
// the inverse of each one's accumulated matrix, made once for every state of the scene's geometry,
// so a hit test is one loop over an array instead of a walk that composes matrices at every node.
//
// A node is hit as the walk of TSceneNode decides (children from the topmost, a child before its
// parent): that is the last node in paint order (pre-order) that contains the point among those the
// walk reaches, skipping the subtrees of nodes that are not Active, that have no inverse, or that
// clip their children and do not contain the point. Matrices, modes, ClipChildren, the child lists
// and the hit rectangles of nodes that have one (StableHitRect) are kept, and every change of those
// moves the geometry epoch on; the other nodes are asked ContainsLocalPoint at every test. A node
// whose local matrix is not stable (its class computes it) is "live": its matrix, and so those of its
// descendants, are computed at each test from its parent's.
//
// The common node, with a kept matrix and rectangle, is tested from a compact array of its own
// (THot), so a test reads 48 bytes of it and never the node.
#include <atomic>
#include <mutex>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling {

namespace {
std::atomic<uint64_t> GGeometryEpoch{1};

constexpr int32_t PrefetchDistance = 16;
constexpr size_t OwnFieldsOffset = 448;

const rtl::TMatrix& Identity() {
  static const rtl::TMatrix I = rtl::TMatrix::Identity();
  return I;
}
}  // namespace

uint64_t SceneGeometryEpoch() { return GGeometryEpoch.load(std::memory_order_acquire); }
void SceneGeometryChanged() { GGeometryEpoch.fetch_add(1, std::memory_order_acq_rel); }

struct THitIndex {
  // What the loop does with an entry, in the entry's hot record.
  enum class TKind : uint8_t {
    Rect,      // Active, kept accumulated inverse and hit rectangle: tested from the record alone
    Inactive,  // the subtree is skipped
    Node,      // the node is asked (its own shape, a live or singular matrix)
  };
  struct THot {
    // The accumulated inverse's affine cells (Rect entries).
    float M11 = 0, M12 = 0, M21 = 0, M22 = 0, M31 = 0, M32 = 0;
    rtl::TRectF Rect;
    int32_t End = 0;  // past the entries of the subtree
    TKind Kind = TKind::Node;
    bool Clip = false;
  };
  struct TEntry {
    TSceneNode* Node = nullptr;
    rtl::TMatrix InverseLocal;  // when the local matrix is stable
    rtl::TMatrix Inverse;       // accumulated, when the entry is not live
    int32_t Parent = -1;
    int32_t End = 0;            // past the entries of the subtree
    bool Active = false, Clip = false, Invertible = false, StableLocal = false, Live = false;
  };

  std::mutex Lock;
  uint64_t Epoch = 0;
  bool Usable = false;
  std::vector<TEntry> Entries;
  std::vector<THot> Hot;  // parallel to Entries
  std::vector<rtl::TMatrix> Scratch;  // accumulated inverses of live entries, during one test

  // False when a child is another implementation of ISceneNode: the walk asks it.
  bool Add(TSceneNode* ANode, int32_t AParent) {
    const auto I = static_cast<int32_t>(Entries.size());
    TEntry E;
    E.Node = ANode;
    E.Parent = AParent;
    E.Active = ANode->FMode.Contains(TMode::Active);
    E.Clip = ANode->FClipChildren;
    E.StableLocal = ANode->StableLocalMatrix();
    E.Live = !E.StableLocal || (AParent >= 0 && Entries[static_cast<size_t>(AParent)].Live);
    E.Invertible = !E.StableLocal || ANode->InverseLocalMatrix(E.InverseLocal);
    if (!E.Live && E.Invertible)
      E.Inverse = MultiplySceneMatrices(E.InverseLocal, AParent >= 0 ? Entries[static_cast<size_t>(AParent)].Inverse : Identity());
    THot H;
    H.Clip = E.Clip;
    H.Kind = !E.Active ? TKind::Inactive : TKind::Node;
    if (E.Active && !E.Live && E.Invertible && ANode->StableHitRect(H.Rect)) {
      H.Kind = TKind::Rect;
      H.M11 = E.Inverse.m11, H.M12 = E.Inverse.m12, H.M21 = E.Inverse.m21;
      H.M22 = E.Inverse.m22, H.M31 = E.Inverse.m31, H.M32 = E.Inverse.m32;
    }
    Entries.push_back(E);
    Hot.push_back(H);
    if (E.Active && E.Invertible)
      for (int32_t C = 0; C < ANode->FSceneChildrenCount; ++C) {
        TSceneNode* Own = ANode->FSceneChildren[static_cast<size_t>(C)].Own;
        if (!Own || !Add(Own, I)) return false;
      }
    Entries[static_cast<size_t>(I)].End = Hot[static_cast<size_t>(I)].End = static_cast<int32_t>(Entries.size());
    return true;
  }

  void Make(TSceneNode* ARoot) {
    Entries.clear();
    Hot.clear();
    Epoch = SceneGeometryEpoch();
    Usable = Add(ARoot, -1);
    Scratch.resize(Entries.size());
  }

  // An entry whose node is asked, out of the loop so the loop's own values stay in registers: the
  // next index, or -1 when the geometry changed during the test (a ContainsLocalPoint that edits
  // the scene), and the walk must answer.
  [[gnu::noinline]] int32_t AskNode(int32_t I, const rtl::TPointF& APoint, bool& AIn, rtl::TPointF& ALocal) {
    const auto N = static_cast<int32_t>(Entries.size());
    // The nodes asked lie apart in memory: one a few entries on is fetched while this one is
    // tested, at its start (the table pointer) and where a drawing class's own fields
    // begin, past those of the location node (a hint only: nothing is read there).
    if (I + PrefetchDistance < N && Hot[static_cast<size_t>(I + PrefetchDistance)].Kind == TKind::Node) {
      const char* Ahead = reinterpret_cast<const char*>(Entries[static_cast<size_t>(I + PrefetchDistance)].Node);
      __builtin_prefetch(Ahead);
      __builtin_prefetch(Ahead + OwnFieldsOffset);
    }
    const TEntry& E = Entries[static_cast<size_t>(I)];
    const rtl::TMatrix* Inverse = &E.Inverse;
    bool Invertible = E.Invertible;
    if (E.Live) {
      rtl::TMatrix Local = E.InverseLocal;
      if (!E.StableLocal) Invertible = E.Node->InverseLocalMatrix(Local);
      if (Invertible) {
        const rtl::TMatrix& Up = E.Parent < 0                                         ? Identity()
                                 : Entries[static_cast<size_t>(E.Parent)].Live ? Scratch[static_cast<size_t>(E.Parent)]
                                                                               : Entries[static_cast<size_t>(E.Parent)].Inverse;
        Scratch[static_cast<size_t>(I)] = MultiplySceneMatrices(Local, Up);
        Inverse = &Scratch[static_cast<size_t>(I)];
      }
    }
    ALocal = Invertible ? APoint * *Inverse : NaNPoint();
    AIn = E.Node->ContainsLocalPoint(ALocal);
    if (SceneGeometryEpoch() != Epoch) return -1;
    return !Invertible || (E.Clip && !AIn) ? E.End : I + 1;
  }

  // The hits under the point in paint order (their indexes, and the last one's local point) into
  // AHits; false when the geometry changed during the test (a ContainsLocalPoint that edits the
  // scene), and the walk must answer.
  bool Test(const rtl::TPointF& APoint, std::vector<int32_t>* AHits, int32_t& ALast, rtl::TPointF& ALastPoint) {
    const auto N = static_cast<int32_t>(Entries.size());
    const THot* const Hots = Hot.data();
    // Kept in registers while the loop runs: the out parameters could alias the records.
    int32_t Last = ALast;
    rtl::TPointF LastPoint = ALastPoint;
    const float PX = APoint.X, PY = APoint.Y;
    const auto Finish = [&](bool AResult) {
      ALast = Last;
      ALastPoint = LastPoint;
      return AResult;
    };
    for (int32_t I = 0; I < N;) {
      const THot& H = Hots[I];
      if (H.Kind == TKind::Rect) {
        // The arithmetic of TMatrix::Transform, so the point is the one the walk tests.
        const rtl::TPointF L{PX * H.M11 + PY * H.M21 + H.M31, PX * H.M12 + PY * H.M22 + H.M32};
        const bool In = H.Rect.Contains(L);
        if (In) {
          Last = I;
          LastPoint = L;
          if (AHits) AHits->push_back(I);
        }
        // A branch, not a select: the next entry's address must not wait for this test's result.
        if (__builtin_expect(H.Clip && !In, 0)) {
          I = H.End;
          continue;
        }
        ++I;
        continue;
      }
      if (H.Kind == TKind::Inactive) {
        I = H.End;
        continue;
      }
      bool In = false;
      rtl::TPointF L;
      const int32_t Next = AskNode(I, APoint, In, L);
      if (Next < 0) return Finish(false);
      if (In) {
        Last = I;
        LastPoint = L;
        if (AHits) AHits->push_back(I);
      }
      I = Next;
    }
    return Finish(true);
  }
};

std::shared_ptr<THitIndex> MakeHitIndex() { return std::make_shared<THitIndex>(); }

bool TScene::IndexedHitTest(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                            std::vector<rtl::IPtr<ISceneNode>>* AnArray, rtl::IPtr<ISceneNode>& AResult) {
  THitIndex& X = *FHitIndex;
  // Held by another test (another thread, or a ContainsLocalPoint that tests again): the walk answers.
  std::unique_lock<std::mutex> Held(X.Lock, std::try_to_lock);
  if (!Held) return false;
  if (X.Epoch != SceneGeometryEpoch()) X.Make(this);
  if (!X.Usable || X.Entries.empty() || !X.Entries[0].Active) return false;
  std::vector<int32_t> Hits;
  int32_t Last = -1;
  rtl::TPointF LastPoint;
  if (!X.Test(AGlobalPoint, AnArray ? &Hits : nullptr, Last, LastPoint)) return false;
  // Nothing hit: the scene's own local point, as the walk leaves it.
  ALocalPoint = Last >= 0 ? LastPoint : AGlobalPoint * X.Entries[0].Inverse;
  AResult = Last >= 0 ? X.Entries[static_cast<size_t>(Last)].Node->AsSceneNode() : nullptr;
  if (AnArray)
    for (auto It = Hits.rbegin(); It != Hits.rend(); ++It) AnArray->push_back(X.Entries[static_cast<size_t>(*It)].Node->AsSceneNode());
  return true;
}

}  // namespace wardling
