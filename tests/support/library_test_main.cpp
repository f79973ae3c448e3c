// SPDX-License-Identifier: GPL-3.0-or-later

// The entry of the job library's test programs: Qt's image readers are found on the main
// thread before any test fits a picture on another, as the program finds them before any job
// (pictures/picture_header.h says why).
#include <gtest/gtest.h>

#include "pictures/picture_header.h"

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    findPictureReaders();
    return RUN_ALL_TESTS();
}
