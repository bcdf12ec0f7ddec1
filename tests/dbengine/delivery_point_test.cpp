#include "dbengine/delivery_point.h"

#include <gtest/gtest.h>

namespace {

TEST(DeliveryPointDigitsTest, PrimaryNumberGivesTheLastTwoDigits) {
    struct Case {
        const char* street;
        const char* city;
        const char* digits;
    } cases[] = {
        {"123 Main St", "Springfield", "23"},
        {"7 Elm Street", "", "07"},
        {"PO BOX 4567", "Springfield", "67"},
        {"12/14 Oak Street", "", "99"},  // a slash in the primary number
        {"12 1/2 Oak", "", "12"},
        {"123 Main St", "APO AE 09012", "99"},
        {"123 Main St", "FPO", "99"},
        {"123 Main St", "NAPO", "23"},  // APO only as a word of its own
        {"Broadway", "", "99"},         // a single word
        {"", "", "99"},
        {"12A 45 Hill Road", "", "45"},  // the unit number written apart
        {"12A Hill Road", "", "12"},     // letters after the last digit are passed over
        {"4-7 Hill Road", "", "07"},     // a hyphen ends the reading
        {"1.5 Mile Road", "", "05"},
        {"-9 Hill Road", "", "09"},
        {"Rural Route 2 BOX 15A 3", "", "03"},
        {"Rural Route 2 BOX", "", "99"},  // nothing after BOX
        {"Main Street", "", "99"},        // no number, no BOX
        {"  88   Wide   Lane", "", "88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.street);
        char out[3] = "xx";
        DeliveryPointDigits(c.street, c.city, out);
        EXPECT_STREQ(out, c.digits);
    }
}

}  // namespace
