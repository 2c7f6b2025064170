#include "svg/keyboard_layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/picture_layout.h"

namespace {

bool overlap(const svg::Box& a, const svg::Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(KeyboardLayout, EveryKeyOfThePictureHasACapOfItsOwn) {
    for (int model = 0; model < 10; ++model) {
        const svg::KeyboardLayout& l = svg::keyboard_layout(model);
        const picture::PictureKeys& keys = picture::picture_keys(model);
        for (int k = 0; k < image::kKeyCount; ++k) {
            const svg::Box& b = l.keys[static_cast<size_t>(k)];
            EXPECT_EQ(b.empty(), !keys[static_cast<size_t>(k)].on_picture())
                << "model " << model << " key " << k;
            if (b.empty()) continue;
            EXPECT_STREQ(l.names[static_cast<size_t>(k)].data(),
                         keys[static_cast<size_t>(k)].name.data());
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.x + b.w, l.width + 1e-9);
            EXPECT_LE(b.y + b.h, l.height + 1e-9);
            for (int j = 0; j < k; ++j) {
                const svg::Box& o = l.keys[static_cast<size_t>(j)];
                if (o.empty()) continue;
                EXPECT_FALSE(overlap(b, o)) << "model " << model << " keys " << j << " " << k;
            }
        }
    }
}

TEST(KeyboardLayout, CapsAsWideAsOnThePictureAndRowsInItsOrder) {
    // Cedar: a one-step cap, the wider caps of row C and D and the space bar of row A.
    const svg::KeyboardLayout& cedar = svg::keyboard_layout(2);
    const double one = cedar.keys[20].w;  // C02
    EXPECT_NEAR(one, 19.05 - 1, 1e-9);
    EXPECT_GT(cedar.keys[19].w, one);             // C01, "[  ]"
    EXPECT_GT(cedar.keys[2].w, 5 * one);          // A03, the space bar
    EXPECT_GT(cedar.keys[0].y, cedar.keys[5].y);  // row A below row B
    // Larch turns the rows over: row A above row E.
    const svg::KeyboardLayout& larch = svg::keyboard_layout(9);
    EXPECT_LT(larch.keys[0].y, larch.keys[51].y);
    // The module strings above the keys, with their captions and rules.
    EXPECT_LT(cedar.keys[128].y + cedar.keys[128].h, cedar.keys[62].y);
    EXPECT_EQ(cedar.captions.size(), 8u);  // MSR_track_1 ... remove
    EXPECT_FALSE(cedar.rules.empty());
    EXPECT_EQ(svg::drawing_model(-1), 1);
    EXPECT_EQ(&svg::keyboard_layout(42), &svg::keyboard_layout(1));
}

}  // namespace
