// Fault script: one rule per line, "[@<n>] <point> [<k>] <action> [<arg>]".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ecrsim {

struct Rule {
    int at = 0;         // n-th command frame since start; 0 = every one
    std::string point;  // call cmd handover frame send header status start
    int k = -1;         // for frame/send
    std::string
        action;  // ignore nak eot badsum drop repeat delay enq short nohdr1 model terminal dsr cts dcd hangup journal
    std::string arg;
    int used = 0;     // times it has fired (for "once" and "nak <times>")
    int usedAt = -1;  // command number of the firing count
};

class Script {
public:
    // Parses the text; on a bad line returns false with a message naming it.
    bool parse(std::string_view text, std::string* error);
    // Rules for a point; k is matched for frame/send, cmd is the command number.
    std::vector<Rule*> match(std::string_view point, int k, int cmd);
    const std::vector<Rule>& rules() const { return rules_; }

private:
    std::vector<Rule> rules_;
};

}  // namespace ecrsim
