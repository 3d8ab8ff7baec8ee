#pragma once

// A seam's responder installed for one scope of a test: the seam answers for
// real again when the scope ends, however the test ends, failed checks included.

#include <utility>

namespace ruleweave::test {

template <typename Seam>
class [[nodiscard]] AnswerScope {
public:
    template <typename Responder>
    explicit AnswerScope(Responder responder) {
        Seam::setResponder(std::move(responder));
    }
    ~AnswerScope() { Seam::setResponder({}); }

    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;
};

}  // namespace ruleweave::test
