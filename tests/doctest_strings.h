#pragma once
// How failing checks print what the tests compare: vectors element by element and wide strings as UTF-8 (doctest
// alone prints "{?}" for both). Include after <doctest.h>, before the first check.
#include <doctest.h>

#include <string>
#include <vector>

#include "tests/support.h"

namespace doctest {

template <>
struct StringMaker<std::wstring> {
    static String convert(const std::wstring& text) { return ("L\"" + testsupport::Utf8(text) + "\"").c_str(); }
};

template <typename T>
struct StringMaker<std::vector<T>> {
    static String convert(const std::vector<T>& values)
    {
        std::string text = "{";
        for (size_t k = 0; k < values.size(); ++k) {
            if (k > 0) text += ", ";
            text += toString(values[k]).c_str();
        }
        return (text + "}").c_str();
    }
};

}  // namespace doctest
