// The connection string as typed: verify-full unless written otherwise, a
// weaker mode flagged, passwords and malformed strings refused with reasons.
#include "team/team_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(TeamSettingsTest, StrictTlsByDefaultWeakerOnlyWrittenOutAndNoPasswords) {
    struct Case {
        const char* typed;
        const char* error;   // a part of the refusal; nullptr: accepted
        const char* sslMode; // the effective mode
        bool weak;
        const char* effectiveHas; // a part of the effective string
    };
    const Case cases[] = {
        {"host=records.example dbname=quillon user=op17", nullptr, "verify-full", false,
         "host='records.example'"},
        {"postgresql://op17@records.example:5433/quillon", nullptr, "verify-full", false,
         "port='5433'"},
        {"service=quillon", nullptr, "verify-full", false, "service='quillon'"},
        {"host=h sslmode=verify-full", nullptr, "verify-full", false, "sslmode='verify-full'"},
        {"host=h sslmode=verify-ca", nullptr, "verify-ca", true, "sslmode='verify-ca'"},
        {"host=h sslmode=require", nullptr, "require", true, "sslmode='require'"},
        {"host=h sslmode=disable", nullptr, "disable", true, "sslmode='disable'"},
        {"host=h application_name='a b\\'c'", nullptr, "verify-full", false,
         "application_name='a b\\'c'"},
        {"host=h password=secret", "password", nullptr, false, nullptr},
        {"postgresql://op17:secret@records.example/quillon", "password", nullptr, false, nullptr},
        {"host=h sslmode=sometimes", "unknown sslmode", nullptr, false, nullptr},
        {"host=h nonsense=1", "cannot be read: invalid connection option \"nonsense\"", nullptr,
         false, nullptr},
        {"host='unterminated", "cannot be read: unterminated quoted string", nullptr, false,
         nullptr},
        {"  ", "no connection string", nullptr, false, nullptr},
        // Windows paths: with / or doubled backslashes; single ones would be
        // eaten by libpq's parser, so they are refused with the way to write them.
        // (sslmode is written out where accepted: the mode the program adds
        // goes last, and sslrootcert would then read back before it.)
        {"host=h sslmode=verify-full sslrootcert=C:/certs/ca.crt", nullptr, "verify-full", false,
         "sslrootcert='C:/certs/ca.crt'"},
        {"host=h sslmode=verify-full sslrootcert=C:\\\\certs\\\\ca.crt", nullptr, "verify-full",
         false, "sslrootcert='C:\\\\certs\\\\ca.crt'"},
        {"host=h sslmode=verify-full sslrootcert='C:\\\\My certs\\\\ca.crt'", nullptr,
         "verify-full", false, "sslrootcert='C:\\\\My certs\\\\ca.crt'"},
        {"host=h sslmode=verify-full sslrootcert=/home/op/my\\ certs/ca.crt", nullptr,
         "verify-full", false, "sslrootcert='/home/op/my certs/ca.crt'"},
        {"host=h sslrootcert=C:\\certs\\ca.crt",
         "(\"\\c\" reads as \"c\"): write Windows paths with /", nullptr, false, nullptr},
        {"host=h sslrootcert='C:\\certs\\ca.crt'", "doubled backslashes", nullptr, false, nullptr},
        {"host=h sslrootcert=C:\\", "takes the next character", nullptr, false, nullptr},
        // A URI takes a backslash as it is.
        {"postgresql://h/quillon?sslmode=verify-full&sslrootcert=C:\\certs\\ca.crt", nullptr,
         "verify-full", false, "sslrootcert='C:\\\\certs\\\\ca.crt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.error) {
            try {
                team::ParseSettings(c.typed);
                ADD_FAILURE() << "accepted";
            } catch (const team::SettingsError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            continue;
        }
        const team::TeamSettings s = team::ParseSettings(c.typed);
        EXPECT_EQ(s.conninfo, c.typed);
        EXPECT_EQ(s.sslMode, c.sslMode);
        EXPECT_EQ(s.weakTls, c.weak);
        EXPECT_EQ(team::WeakTlsText(s).empty(), !c.weak);
        EXPECT_NE(s.effective.find(c.effectiveHas), std::string::npos) << s.effective;
        EXPECT_NE(s.effective.find("sslmode='" + s.sslMode + "'"), std::string::npos);
        // What the program connects with reads back to the same settings.
        EXPECT_EQ(team::ParseSettings(s.effective).effective, s.effective);
    }
}

} // namespace
