// Host routines: charts. A procedure opens charting for its command, defines each chart through
// these calls and asks the host to produce it; the host writes each produced chart as an SVG file.
// A chart identifier is never 0. Texts are blank-padded with an explicit length.
#pragma once
#include "host/koratypes.h"

// Opens charting with room for `n` charts open at once; status 0 (callers do not read it).
void XYBEG(void* W, const int32& n, int32& status);
// Closes charting and forgets every chart not produced; also safe when XYBEG never ran.
void XYENDF(void* W);

// Begins a chart definition; XYIDN2 then identifies it (kind codes are recorded, not read).
void XYICIB(void* W);
void XYIDN2(int32& id, const int32& k1, const int32& k2, const int32& k3, void* W);
void XYSPHD(const int32& id);   // the chart carries the split-file group's heading

// Texts of a chart. Codes: 110 title, 120 subtitle, 90 horizontal and 100 vertical axis title,
// 350 weighting note, 510 and 530 the grouping variable's title (the legend's heading).
void XYTITL(const int32& id, const char* text, const int32& length, const int32& code);
void XYFLOM(const int32& id, const char* text, const int32& length, void* W);   // a footnote
// A series' variable text along axis 1 (horizontal) or 2 (vertical): the axis's title when it
// has none yet.
void XY222S(const int32& id, const int32& one, const int32& axis, const char* text,
            const int32& length, const int32& code);

// Settings. XYSINS (id, 2, 400) makes the vertical axis logarithmic; (id, 1, 280) asks for the
// legend; other pairs are accepted and leave the drawing as it is.
void XYSINS(const int32& id, const int32& item, const int32& code);
void XYSINA(const int32& id, const int32& n, const int32* values, const int32& code);
void XYMCAS(const int32& id, const int32& n, void* W);   // points announced (a hint only)
void XYNCAS(const int32& id, const int32& n, void* W);   // the same
void XYNSER(const int32& id, const int32& nser, void* W);
// Series style a: 6 a step curve, 0 points only, other values straight lines; the default (no
// call) draws straight lines with a marker at each point. b and c are accepted and not read.
void XYSRTY(const int32& id, const int32& series, const int32& a, const int32& b, const int32& c);
void XYLGND(const int32& id, const int32& series, const char* text, const int32& length);

// Texts the host makes up: a variable's title (its label, else its name), a value's label (else
// the value written out), and the weighting note (empty when no weight is in use).
void XYVTTL(const int32& index, const int32& limit, char* line, int32& length, void* W);
void XYVLLB(const int32& index, const real64& value, const int32& width, char* line,
            int32& length, const uint8_t& flag, void* W);
void XYWGTV(void* W, const int32& width, char* line, const int32& option, int32& length,
            const uint8_t& flag);

// Axis ends: kind 6 the lower, 7 the upper end, 3 a reference line at the value; axis 230
// horizontal, 240 vertical, 241 the range of a third coordinate (not drawn).
void XYCONS(const int32& id, const int32& zero, const int32& item, const int32& kind,
            const real64& value, const int32& axis);
// One point (n = 2: x and y) of a series; code 570. Points of other shapes are not drawn.
void XYVECT(const int32& id, const int32& point, const int32& series, const int32& n,
            const real64* values, const int32& code);

// Ends the definition. XYOKHI is 0 or more when the chart can be produced, negative when it is
// refused (charts turned off, an unknown identifier, no points); XYPROM then writes the file and
// names it in the listing. Both are accepted before or after XYENDC.
void XYENDC(const int32& id, void* W);
int32 XYOKHI(const int32& id, void* W);
void XYPROM(const int32& id, const int32& first, const int32& zero, void* W);

// True when the procedure should print its character version of this plot.
flag QXYLOR(const int32& id, int32& scratch, void* W);
// True when the procedure should print its character plots (the argument is 0).
flag QXYLOW(const int32& zero);

// The procedure's count of the points sent so far, kept with the chart and read back.
void XYSCIB(const int32& id, const int32& item, const int32& count, void* W);
void XYQCIB(const int32& id, const int32& item, int32& count, int32& second, void* W);
// Accepted and not drawn: a point's weight (580), a point's line (330), the weight variable's
// title (581; the weighting note of code 350 names it).
void XY28(const int32& id, const int32& point, const real64& value, const int32& code);
void XY1LIN(const int32& id, const int32& k1, const int32& k2, const int32& code);
void XY2STR(const int32& id, const int32& item, const char* text, const int32& length,
            const int32& code);
// The split-file group's heading as text, from column start of a line of width characters.
void XYSPHS(void* W, const int32& width, char* line, const int32& start, int32& length);
// A slice factor's level: its value label, told by the factor's name unless only is set.
void XYVLBN(const int32& index, const real64& value, const int32& width, char* line,
            int32& length, const uint8_t& only, void* W);

// Box-plot charts (XYIDN2 kinds 18, 0, 6): XYNCAS gives the number of positions; a box is
// XYVECT(id, position, series, 5, (upper whisker end, lower whisker end, lower quartile, upper
// quartile, median), 570); XYLBXA labels a position; XYOUTC adds an outlier (kind 1) or an
// extreme value (kind 2) with an optional label. Histogram charts (18, 1, 5) take one value
// per point, XYVECT(id, k, 1, 1, value, 570), and count them in bins of their own.
void XYLBXA(const int32& id, const int32& position, const char* text, const int32& length);
void XYOUTC(const int32& id, const int32& position, const int32& series, const int32& kind,
            const real64& value, const int32& length, const char* label);
// Withdraws a chart whose data failed: XYOKHI refuses it from then on.
void XYKILC(const int32& id, const int32& code, const uint8_t& flag);
