// The style-sheet grammar: rulesets of a selector list and declarations that end with ";",
// property names from a fixed table, white space and comments skipped between tokens.
#pragma once
#include <list>
#include <string>
#include <vector>
#include "foundation/css.h"

namespace parser {

// Parses the whole text, handing each complete ruleset to the sheet. On failure, stop is where
// the parse stopped: the end of the last complete ruleset, or the first character that is not
// skippable when none was complete.
bool ParseStyleSheet(const char* begin, const char* end, std::list<shared::css::Class>& sheet,
                     const char*& stop);

// The actions of the grammar.
shared::css::Class new_class_impl(const std::string& selectors);
// Adds a declaration to a rule, expanding shorthands until only single properties remain.
void push_back_impl(shared::css::Class& rule, const shared::css::Class::Declaration& declaration);
// The same, noting the line (from 1) of the declaration for every property it writes.
void push_back_impl(shared::css::Class& rule, const shared::css::Class::Declaration& declaration,
                    int line);
// Adds one Class per selector of the rule's selector list to the sheet.
void push_back_impl(std::list<shared::css::Class>& sheet, const shared::css::Class& rule);

// The property names the grammar accepts, in table order.
const std::vector<std::string>& PropertyNames();

}  // namespace parser
