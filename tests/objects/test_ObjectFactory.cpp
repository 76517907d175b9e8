#include "objects/CQNLObjectFactory.h"

#include "core/model/CQNLObject.h"

#include <gtest/gtest.h>

#include <memory>

// Every stored type code gives an object that reports that code (14, the CT image stack, is
// registered by its own folder); unknown codes give none.
TEST(ObjectFactory, CreatesEveryStoredKindAndRefusesUnknownCodes)
{
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}) {
        std::unique_ptr<CQNLObject> object(CreateObjectOfType(type));
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(object->GetType(), type);
    }
    for (int type : {0, 16, 18, -1, 1000})
        EXPECT_EQ(CreateObjectOfType(type), nullptr) << type;
}
