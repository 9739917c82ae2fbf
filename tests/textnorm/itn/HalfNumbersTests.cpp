// The read-back of the Hindi, Japanese and Chinese routes where the written
// text cannot be lined up with the spoken one (an amount's sign moved before
// it, a word rewritten): each digit run must still stand for a whole number
// said, never for a part of one whose other numerals stay as words or are
// lost.

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/itn/zh/Passes.h"

#include <gtest/gtest.h>

namespace {

using textnorm::itn::keepWhatReadsBack;
using textnorm::itn::SpokenForms;

struct Case {
  const SpokenForms& (*forms)();
  const char* spoken;
  const char* written;
  const char* kept;
};

TEST(HalfNumbers, UnalignedRunsStandForWholeNumbersOnly) {
  const Case cases[] = {
      // Digits for 二十 of 二十三, the 三 beside them or lost.
      {textnorm::itn::zh::spoken_forms, "我花了二十三元", "我花了¥20三", "我花了二十三元"},
      {textnorm::itn::zh::spoken_forms, "我花了二十三元", "我花了¥20", "我花了二十三元"},
      {textnorm::itn::zh::spoken_forms, "我花了二十三元", "我花了¥三23", "我花了二十三元"},
      {textnorm::itn::zh::spoken_forms, "他跑了三点五公里花了二十三元", "他跑了3.5km花了¥20", "他跑了三点五公里花了二十三元"},
      {textnorm::itn::ja::spoken_forms, "二十三人が来ました", "20三名が来ました", "二十三人が来ました"},
      // "5" for पाँच of पाँच सौ.
      {textnorm::itn::hi::spoken_forms, "मैंने पाँच सौ रुपये दिए", "मैंने ₹५ सौ दिए", "मैंने पाँच सौ रुपये दिए"},
      {textnorm::itn::hi::spoken_forms, "मैंने पाँच सौ रुपये दिए", "मैंने ₹५ दिए", "मैंने पाँच सौ रुपये दिए"},
      // Whole numbers, whatever else was rewritten, are kept.
      {textnorm::itn::zh::spoken_forms, "我花了二十三元", "我花了¥23", "我花了¥23"},
      {textnorm::itn::zh::spoken_forms, "我花了三点五元买了三分之二个蛋糕", "我花了¥3.5买了2/3个蛋糕",
       "我花了¥3.5买了2/3个蛋糕"},
      {textnorm::itn::zh::spoken_forms, "二十 三十块", "20 30元", "20 30元"},
      {textnorm::itn::ja::spoken_forms, "二十三人が来ました", "23名が来ました", "23名が来ました"},
      {textnorm::itn::hi::spoken_forms, "मैंने पाँच सौ रुपये दिए", "मैंने ₹५०० दिए", "मैंने ₹५०० दिए"},
      {textnorm::itn::hi::spoken_forms, "ढाई बजे पाँच सौ रुपये", "२:३० ₹५००", "२:३० ₹५००"},
  };
  for (const Case& c : cases) EXPECT_EQ(keepWhatReadsBack(c.spoken, c.written, c.forms()), c.kept) << c.spoken << " / " << c.written;
}

}  // namespace
