#include "alertwindow/json_stream.h"

namespace {
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

void JsonStreamSplitter::Reset() {
    state_ = State::Between;
    depth_ = 0;
    value_.clear();
}

bool JsonStreamSplitter::Feed(const char* data, std::size_t size, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        const bool opens = c == '{' || c == '[';
        switch (state_) {
            case State::Between:
                if (Blank(c)) continue;
                state_ = opens ? State::Value : State::Junk;
                depth_ = opens ? 1 : 0;
                value_.assign(1, c);
                break;
            case State::Junk:
                if (opens) {
                    out.push_back(std::move(value_));
                    value_.assign(1, c);
                    state_ = State::Value;
                    depth_ = 1;
                } else if (c == '\n') {
                    out.push_back(std::move(value_));
                    value_.clear();
                    state_ = State::Between;
                } else {
                    value_ += c;
                }
                break;
            case State::Value:
                value_ += c;
                if (c == '"') state_ = State::String;
                else if (opens) ++depth_;
                else if ((c == '}' || c == ']') && --depth_ == 0) {
                    out.push_back(std::move(value_));
                    value_.clear();
                    state_ = State::Between;
                }
                break;
            case State::String:
                value_ += c;
                if (c == '\\') state_ = State::Escape;
                else if (c == '"') state_ = State::Value;
                break;
            case State::Escape:
                value_ += c;
                state_ = State::String;
                break;
        }
        if (value_.size() > max_) {
            Reset();
            return false;
        }
    }
    return true;
}
