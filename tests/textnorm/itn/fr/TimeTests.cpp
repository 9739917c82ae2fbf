/*
 * Checks French clock reading. parse writes "H h MM" with the minutes padded to two digits. It
 * subtracts the minutes after "moins" from the hour and reads "midi" and "minuit" as 12 and 0.
 * With "du soir" or "de l'après-midi", 12 is added to an hour below 12 only.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace time_ = textnorm::itn::fr::time;

// These give nothing: "midi et demie", "trois heures et quart", "une heure vingt", and "moins le
// quart" after "minuit" or "une heure". An hour of 25 or a minute of 60 also gives nothing.
TEST(ItnFrTime, WritesClockTimes) {
  const std::vector<ItnCase> cases{
      {"midi", "12 h"},
      {"midi moins le quart", "11 h 45"},
      {"midi moins vingt", "11 h 40"},
      {"midi et demie", std::nullopt},
      {"minuit", "0 h"},
      {"minuit dix", "0 h 10"},
      {"minuit moins le quart", std::nullopt},
      {"trois heures moins le quart", "2 h 45"},
      {"trois heures moins dix", "2 h 50"},
      {"une heure moins le quart", std::nullopt},
      {"quatorze heures trente", "14 h 30"},
      {"neuf heures cinq", "9 h 05"},
      {"huit heures cinq du soir", "20 h 05"},
      {"sept heures et demie du soir", "19 h 30"},
      {"sept heures et demie du matin", "7 h 30"},
      {"deux heures de l'après-midi", "14 h"},
      {"dix heures et trois quarts", "10 h 45"},
      {"deux heures", "2 h"},
      {"une heure", "1 h"},
      {"onze heures du soir", "23 h"},
      {"quatorze heures du soir", "14 h"},
      {"Quatorze Heures Trente", "14 h 30"},
      {"trois heures et quart", std::nullopt},
      {"une heure vingt", std::nullopt},
      {"vingt-cinq heures", std::nullopt},
      {"quinze heures soixante", std::nullopt},
      {"heures", std::nullopt},
      {"bonjour", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_::parse(c.spoken), c.written) << c.spoken;
}

// No hour above 24 and no minute count of 60 or more is written, also
// before "moins", where it would give a minute of 0 or below.
TEST(ItnFrTime, WritesNoImpossibleClockValue) {
  // Before "moins" the minutes must be 1 to 59, so 3 h minus 59 gives 2 h 01 while 60 or 100 gives
  // nothing. An hour of 24 is written only when "moins" brings it down, as with 23 h 45.
  const std::vector<ItnCase> cases{
      {"trois heures moins soixante", std::nullopt},
      {"trois heures moins cent", std::nullopt},
      {"trois heures moins cinquante-neuf", "2 h 01"},
      {"midi moins soixante", std::nullopt},
      {"midi moins cinquante-neuf", "11 h 01"},
      {"minuit soixante", std::nullopt},
      {"trente heures moins le quart", std::nullopt},
      {"trente heures moins dix", std::nullopt},
      {"vingt-quatre heures moins le quart", "23 h 45"},
      {"vingt-quatre heures", std::nullopt},
      {"cent heures du soir", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(time_::parse(c.spoken), c.written) << c.spoken;
}
