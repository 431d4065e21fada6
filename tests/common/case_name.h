// Readable names for the cases of parameterised tests. Without a name
// generator gtest calls them /0, /1 ...; with caseName() a case reads
// "3_select_ename_sal_FROM_emp": its number (which keeps names unique) and the
// words of the texts that tell it apart, cut after about 60 characters.
//
//   INSTANTIATE_TEST_SUITE_P(Scott, QueryRows, ::testing::ValuesIn(kRows),
//                            [](const auto& info) { return caseName(info.index, info.param.sql);
//                            });
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace testnames {

constexpr std::size_t kNameLimit = 60;

inline void appendWords(std::string &name, std::string_view text)
{
    bool gap = true; // a separator is due before the next letter or digit
    for (char c : text) {
        if (name.size() >= kNameLimit)
            return;
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
}

template <class Part> void appendPart(std::string &name, const Part &part)
{
    if constexpr (std::is_arithmetic_v<Part>)
        appendWords(name, std::to_string(part));
    else
        appendWords(name, std::string_view(part));
}

template <class... Parts> std::string caseName(std::size_t index, const Parts &...parts)
{
    std::string name = std::to_string(index);
    (appendPart(name, parts), ...);
    return name;
}

} // namespace testnames
