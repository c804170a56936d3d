// The text slots MANOVA's predicted-value and residual charts are built in, and the
// weighted-analysis titles both charts carry.
#pragma once
#include <cstring>
#include "host/koractl.h"

namespace mnv {

inline char* text(int32 k) { return CMNPRL.TXTBUF[k - 1]; }
inline int32& text_length(int32 k) { return CMNPRC.TXTLEN[k - 1]; }
inline void blank(int32 k) { std::memset(text(k), ' ', 255); }

// The chart's title of the weighting, and the weight variable's name where there is one;
// `kind` is XYWGTV's choice of text.
inline void weight_titles(int32 id, void* W, int32 kind, bool weighted) {
  text_length(5) = 0;
  text_length(12) = 1;
  blank(5);
  XYWGTV(W, 255, text(5), text_length(12), text_length(5), kind);
  if (text_length(5) >= 1) XYTITL(id, text(5), text_length(5), 350);
  if (weighted) {
    XYVTTL(CMNGLB.WGTVAR, CMNXY.XYTLIM, text(5), text_length(5), W);
    XY2STR(id, 1, text(5), text_length(5), 581);
  }
}

}  // namespace mnv
