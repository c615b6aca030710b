// The scene's hit index (unit System.Beacon.Wardling.Scene.Classes): its nodes in paint order with
// the inverse of each one's accumulated matrix, made once for every state of the scene's geometry,
// so a hit test is one loop over an array instead of a walk that composes matrices at every node.
//
// A node is hit as the walk of TSceneNode decides (children from the topmost, a child before its
// parent): that is the last node in paint order (pre-order) that contains the point among those the
// walk reaches, skipping the subtrees of nodes that are not Active, that have no inverse, or that
// clip their children and do not contain the point. ContainsLocalPoint is asked at every test; only
// matrices, modes, ClipChildren and the child lists are kept, and every change of those moves the
// geometry epoch on. A node whose local matrix is not stable (its class computes it) is "live": its
// matrix, and so those of its descendants, are computed at each test from its parent's.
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
    Entries.push_back(E);
    if (E.Active && E.Invertible)
      for (int32_t C = 0; C < ANode->FSceneChildrenCount; ++C) {
        TSceneNode* Own = ANode->FSceneChildren[static_cast<size_t>(C)].Own;
        if (!Own || !Add(Own, I)) return false;
      }
    Entries[static_cast<size_t>(I)].End = static_cast<int32_t>(Entries.size());
    return true;
  }

  void Make(TSceneNode* ARoot) {
    Entries.clear();
    Epoch = SceneGeometryEpoch();
    Usable = Add(ARoot, -1);
    Scratch.resize(Entries.size());
  }

  // The hits under the point in paint order (their indexes, and the last one's local point) into
  // AHits; false when the geometry changed during the test (a ContainsLocalPoint that edits the
  // scene), and the walk must answer.
  bool Test(const rtl::TPointF& APoint, std::vector<int32_t>* AHits, int32_t& ALast, rtl::TPointF& ALastPoint) {
    const auto N = static_cast<int32_t>(Entries.size());
    for (int32_t I = 0; I < N;) {
      // The nodes lie apart in memory: those a few entries on are fetched while this one is tested,
      // at their start (the table pointer) and where a drawing class's own fields begin, past
      // those of the location node (a hint only: nothing is read there).
      if (I + PrefetchDistance < N) {
        const char* Ahead = reinterpret_cast<const char*>(Entries[static_cast<size_t>(I + PrefetchDistance)].Node);
        __builtin_prefetch(Ahead);
        __builtin_prefetch(Ahead + OwnFieldsOffset);
      }
      const TEntry& E = Entries[static_cast<size_t>(I)];
      if (!E.Active) {
        I = E.End;
        continue;
      }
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
      const rtl::TPointF L = Invertible ? APoint * *Inverse : NaNPoint();
      const bool In = E.Node->ContainsLocalPoint(L);
      if (SceneGeometryEpoch() != Epoch) return false;
      if (In) {
        ALast = I;
        ALastPoint = L;
        if (AHits) AHits->push_back(I);
      }
      I = !Invertible || (E.Clip && !In) ? E.End : I + 1;
    }
    return true;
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
