// The typed options: the defaults of the one table, each at the places whose
// default differs, and the change signal.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "datastore/options.h"
#include "platform/exception.h"
#include "tests/support/dm_fixture.h"

namespace {

// Tests the typed option layer that TOptions puts over the data module's text options. SetUp
// builds a TOptions on the fixture's data module and records every Changed signal in changed_, in
// the order it is emitted. The tests check four things: that a key's default depends on the site
// it is read at, that values are stored as text under the key's name, that a change is announced
// only when a value really changes, and that Store either writes a group of values together or
// leaves them all as they were.
class TypedOptions : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        options_ = std::make_unique<TOptions>(*dm_);
        // The handler is connected before any Set call, so changed_ holds every announcement,
        // repeats included, and the tests can compare the exact sequence.
        QObject::connect(options_.get(), &TOptions::Changed,
                         [this](TOptionKey Key) { changed_.push_back(Key); });
    }

    std::unique_ptr<TOptions> options_;
    std::vector<TOptionKey> changed_;
};

// One row per TOptionSite. WrkPM, WrkPMTill and HDAMTill are not listed because the test expects
// the same values, 6, 9 and 12, at every site.
struct SiteDefault {
    TOptionSite site;
    bool minorPeaks;
    bool moonTimes;
    int wrkAM, wrkAMTill, hdAM, hdPM, hdPMTill;
};

class SiteDefaults : public TypedOptions, public ::testing::WithParamInterface<SiteDefault> {};

// Where a key is read decides its default; a stored value is read the same
// everywhere.
TEST_P(SiteDefaults, FollowThePlaceOfReading) {
    const SiteDefault& c = GetParam();
    EXPECT_EQ(options_->Get(TBoolOption::MinorPeaks, c.site), c.minorPeaks);
    EXPECT_EQ(options_->Get(TBoolOption::MoonTimes, c.site), c.moonTimes);
    EXPECT_EQ(options_->Get(TIntOption::WrkAM, c.site), c.wrkAM);
    EXPECT_EQ(options_->Get(TIntOption::WrkAMTill, c.site), c.wrkAMTill);
    EXPECT_EQ(options_->Get(TIntOption::WrkPM, c.site), 6);
    EXPECT_EQ(options_->Get(TIntOption::WrkPMTill, c.site), 9);
    EXPECT_EQ(options_->Get(TIntOption::HDAM, c.site), c.hdAM);
    EXPECT_EQ(options_->Get(TIntOption::HDAMTill, c.site), 12);
    EXPECT_EQ(options_->Get(TIntOption::HDPM, c.site), c.hdPM);
    EXPECT_EQ(options_->Get(TIntOption::HDPMTill, c.site), c.hdPMTill);
    // A stored value overrides every site's default. For example, Start's HDPM default of 0 reads
    // as 3 once HDPM is set to 3.
    options_->Set(TBoolOption::MinorPeaks, !c.minorPeaks);
    options_->Set(TIntOption::HDPM, 3);
    EXPECT_EQ(options_->Get(TBoolOption::MinorPeaks, c.site), !c.minorPeaks);
    EXPECT_EQ(options_->Get(TIntOption::HDPM, c.site), 3);
}

// Only Start has different hour defaults. ChanceRatings and RowPictureSmallGame turn MinorPeaks
// on, and TextExport turns MoonTimes on.
INSTANTIATE_TEST_SUITE_P(
    Sites, SiteDefaults,
    ::testing::Values(SiteDefault{TOptionSite::Anywhere, false, false, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::HourOperations, false, false, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::Start, false, false, 6, 7, 10, 0, 10},
                      SiteDefault{TOptionSite::ChanceRatings, true, false, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::RowPictureBigGame, false, false, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::RowPictureSmallGame, true, false, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::TextExport, false, true, 7, 8, 7, 12, 9},
                      SiteDefault{TOptionSite::Report, false, false, 7, 8, 7, 12, 9}));

TEST_F(TypedOptions, KeysAreStoredUnderTheirNamesAndDamagedValuesReadAsTheDefault) {
    options_->Set(TBoolOption::NightPeaks, true);
    options_->Set(TIntOption::cbHours, 1);
    // IncludeOption(6) is stored under the key "Include6", while IncludeOption(7) throws
    // std::out_of_range.
    options_->Set(IncludeOption(6), false);
    EXPECT_EQ(dm_->GetOpt("NightPeaks", ""), "1");
    EXPECT_EQ(dm_->GetOpt("cbHours", ""), "1");
    EXPECT_EQ(dm_->GetOpt("Include6", ""), "0");
    EXPECT_THROW(IncludeOption(7), std::out_of_range);

    // These values are written straight into the data module as text that cannot be read as the
    // option's type. Reading them gives the defaults: true for ConfirmExit and 2 for cbHours.
    dm_->SetOpt("ConfirmExit", "yes");
    dm_->SetOpt("cbHours", "two");
    EXPECT_TRUE(options_->Get(TBoolOption::ConfirmExit));
    EXPECT_EQ(options_->Get(TIntOption::cbHours), 2);
    // The map folder defaults to the folder the reader passes (the home folder).
    EXPECT_EQ(options_->Get(TTextOption::MapDir, std::string("/home/angler")), "/home/angler");
    // A connection setting defaults to the setting's current value.
    EXPECT_EQ(options_->Get(TTextOption::HTTPProxy, std::string("proxy.lan")), "proxy.lan");
    // An empty string is a stored value, so the default passed to Get no longer shows through.
    options_->Set(TTextOption::HTTPProxy, "");
    EXPECT_EQ(options_->Get(TTextOption::HTTPProxy, std::string("proxy.lan")), "");
}

TEST_F(TypedOptions, AChangeOfAValueIsAnnouncedOnce) {
    // Hr24 is already false by default, so this Set and the repeated Set to true emit nothing.
    options_->Set(TBoolOption::Hr24, false);  // the default: no change
    options_->Set(TBoolOption::Hr24, true);
    options_->Set(TBoolOption::Hr24, true);
    options_->Set(TIntOption::WrkAM, 5);
    options_->Set(TTextOption::MapDir, "/home/angler/maps");
    EXPECT_EQ(changed_,
              (std::vector<TOptionKey>{TBoolOption::Hr24, TIntOption::WrkAM, TTextOption::MapDir}));
    EXPECT_TRUE(options_->DisplayFormat().Hour24);
}

TEST_F(TypedOptions, SeveralOptionsAreStoredTogetherOrNotAtAll) {
    // While the callback runs, announcements are held back. They are emitted in Set order once the
    // callback returns.
    options_->Store([&](TOptions& o) {
        o.Set(TBoolOption::Grid, true);
        o.Set(TBoolOption::EUDate, true);
        EXPECT_TRUE(changed_.empty()) << "announced once all are stored";
    });
    EXPECT_EQ(changed_, (std::vector<TOptionKey>{TBoolOption::Grid, TBoolOption::EUDate}));
    changed_.clear();
    // When the callback throws, the exception propagates out of Store. Grid keeps its stored true
    // and no change is announced.
    EXPECT_THROW(options_->Store([](TOptions& o) {
        o.Set(TBoolOption::Grid, false);
        throw Exception("disk full");
    }),
                 Exception);
    EXPECT_TRUE(options_->Get(TBoolOption::Grid));
    EXPECT_TRUE(changed_.empty());
}

}  // namespace
