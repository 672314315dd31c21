#pragma once

#include <gtest/gtest.h>
#include <string>

// Names each case of a parameterised test after the `name` of its parameter.
struct CaseName
{
    template<typename T> std::string operator()(const testing::TestParamInfo<T> &info) const
    {
        return std::string(info.param.name);
    }
};
