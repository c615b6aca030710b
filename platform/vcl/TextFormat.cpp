#include "vcl/TextFormat.h"

#include <algorithm>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {

namespace {

// Byte length of the UTF-8 sequence starting with Lead (1 for a stray continuation byte).
size_t SequenceLength(unsigned char Lead) {
  if (Lead >= 0xF0) return 4;
  if (Lead >= 0xE0) return 3;
  if (Lead >= 0xC0) return 2;
  return 1;
}

// Offsets where each code point of S starts, plus S.size().
std::vector<size_t> CodePointStarts(const std::string& S) {
  std::vector<size_t> R;
  for (size_t I = 0; I < S.size(); I += SequenceLength(static_cast<unsigned char>(S[I]))) R.push_back(I);
  R.push_back(S.size());
  return R;
}

std::string StripPrefix(const std::string& S) {
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '&') {
      if (I + 1 < S.size() && S[I + 1] == '&') {
        R += '&';
        ++I;
      }
      continue;
    }
    R += S[I];
  }
  return R;
}

// CR LF, a lone CR and a lone LF each end a line, as the platform's text drawing breaks them.
std::vector<std::string> SplitLines(const std::string& S) {
  std::vector<std::string> R(1);
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\r' || S[I] == '\n') {
      if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
      R.emplace_back();
    } else {
      R.back() += S[I];
    }
  }
  return R;
}

// Breaks Line at spaces so that each piece fits Width (a single word wider than Width stays whole).
void WrapLine(TCanvas* Canvas, const std::string& Line, int Width, std::vector<std::string>& Out) {
  std::string Current;
  size_t I = 0;
  while (I <= Line.size()) {
    size_t End = Line.find(' ', I);
    if (End == std::string::npos) End = Line.size();
    const std::string Word = Line.substr(I, End - I);
    const std::string Tried = Current.empty() ? Word : Current + " " + Word;
    if (!Current.empty() && Canvas->TextWidth(Tried) > Width) {
      Out.push_back(Current);
      Current = Word;
    } else {
      Current = Tried;
    }
    I = End + 1;
  }
  Out.push_back(Current);
}

}  // namespace

std::string EllipsizeEnd(TCanvas* Canvas, const std::string& Text, int Width) {
  if (Canvas->TextWidth(Text) <= Width) return Text;
  const std::vector<size_t> Starts = CodePointStarts(Text);
  // The longest prefix that fits with the dots (binary search over code points).
  size_t Lo = 0, Hi = Starts.size() - 1;
  while (Lo < Hi) {
    const size_t Mid = (Lo + Hi + 1) / 2;
    if (Canvas->TextWidth(Text.substr(0, Starts[Mid]) + "...") <= Width)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  return Text.substr(0, Starts[Lo]) + "...";
}

int DrawText(TCanvas* Canvas, const std::string& Text, rtl::TRect& Rect, uint32_t Flags) {
  const std::string Shown = (Flags & DT_NOPREFIX) ? Text : StripPrefix(Text);
  std::vector<std::string> Lines;
  if (Flags & DT_SINGLELINE) {
    std::string One;
    for (char C : Shown)
      if (C != '\r' && C != '\n') One += C;
    Lines.push_back(One);
  } else {
    for (const std::string& L : SplitLines(Shown)) {
      if (Flags & DT_WORDBREAK)
        WrapLine(Canvas, L, Rect.Width(), Lines);
      else
        Lines.push_back(L);
    }
  }
  if (Flags & DT_END_ELLIPSIS)
    for (std::string& L : Lines) L = EllipsizeEnd(Canvas, L, Rect.Width());

  const int LineHeight = Canvas->TextHeight("Wg");
  const int Total = LineHeight * static_cast<int>(Lines.size());
  if (Flags & DT_CALCRECT) {
    int Widest = 0;
    for (const std::string& L : Lines) Widest = std::max(Widest, Canvas->TextWidth(L));
    Rect.Right = Rect.Left + Widest;
    Rect.Bottom = Rect.Top + Total;
    return Total;
  }

  int Y = Rect.Top;
  if (Flags & DT_SINGLELINE) {
    if (Flags & DT_VCENTER)
      Y = Rect.Top + (Rect.Height() - LineHeight) / 2;
    else if (Flags & DT_BOTTOM)
      Y = Rect.Bottom - LineHeight;
  }
  const rtl::TRect OldClip = Canvas->GetClipRect();
  if (!(Flags & DT_NOCLIP)) {
    rtl::TRect Clip = Rect;
    if (OldClip != rtl::TRect()) Clip = rtl::TRect::Intersect(Clip, OldClip);
    // An empty intersection must still draw nothing (an empty clip means "no limit").
    if (Clip.IsEmpty()) return Total;
    Canvas->SetClipRect(Clip);
  }
  try {
    for (const std::string& L : Lines) {
      const int W = Canvas->TextWidth(L);
      int X = Rect.Left;
      if (Flags & DT_RIGHT)
        X = Rect.Right - W;
      else if (Flags & DT_CENTER)
        X = Rect.Left + (Rect.Width() - W) / 2;
      if (!L.empty()) Canvas->TextOut(X, Y, L);
      Y += LineHeight;
    }
  } catch (...) {
    Canvas->SetClipRect(OldClip);
    throw;
  }
  Canvas->SetClipRect(OldClip);
  return Total;
}

}  // namespace vcl
