#include "run/host_pattern.h"

#include <unordered_set>

#include "io/config_file.h"
#include "base/text.h"

namespace telmony {

namespace {

bool isWildcard(char c) { return c == '*' || c == '?'; }

// A run of adjacent wildcards that holds a "*" stands for any text, which a single "*" says as
// well; a run of "?" alone keeps one "?" per character.
std::string normalisedWildcards(std::string_view text) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isWildcard(text[i])) {
      result.push_back(text[i++]);
      continue;
    }
    std::size_t runEnd = i;
    bool hasStar = false;
    while (runEnd < text.size() && isWildcard(text[runEnd])) hasStar |= text[runEnd++] == '*';
    if (hasStar) {
      result.push_back('*');
    } else {
      result.append(text.substr(i, runEnd - i));
    }
    i = runEnd;
  }
  return result;
}

}  // namespace

HostPattern compileHostPattern(std::string_view text, bool exact) {
  const std::string normalised = normalisedWildcards(text);
  HostPattern pattern;
  pattern.exact = exact;
  if (exact) pattern.text = lowered(text);
  std::size_t i = 0;
  while (i < normalised.size()) {
    if (normalised[i] == '?') {
      pattern.tokens.emplace_back("?");
      ++i;
      continue;
    }
    // Any other character, "*" included, starts a token that runs up to the next wildcard.
    std::size_t end = i + 1;
    while (end < normalised.size() && !isWildcard(normalised[end])) ++end;
    pattern.tokens.push_back(lowered(std::string_view(normalised).substr(i, end - i)));
    i = end;
  }
  return pattern;
}

bool matchHostPattern(const HostPattern& pattern, std::string_view name) {
  if (pattern.exact) return name == pattern.text;
  std::size_t position = 0;
  for (const std::string& token : pattern.tokens) {
    if (token == "?") {
      // At the end of the name a "?" stands for nothing and still succeeds.
      if (position < name.size()) ++position;
    } else if (token.front() == '*') {
      const std::string_view literal = std::string_view(token).substr(1);
      if (literal.empty()) {
        position = name.size();
        continue;
      }
      // Only the first occurrence is tried; a later one that would let the rest match is not.
      const std::size_t found = name.find(literal, position);
      if (found == std::string_view::npos) return false;
      position = found + literal.size();
    } else {
      if (name.substr(position).substr(0, token.size()) != token) return false;
      position += token.size();
    }
  }
  // Whatever is left of the name is not examined: a pattern describes a prefix.
  return true;
}

void freeHostPattern(HostPattern& pattern) {
  pattern.tokens.clear();
  pattern.tokens.shrink_to_fit();
  pattern.text = std::string();
}

StringList listMatchingHosts(const std::vector<std::string>& configLines, std::string_view hostArgument,
                             bool exact) {
  HostPattern pattern = compileHostPattern(hostArgument, exact);
  StringList hosts;
  std::unordered_set<std::string> listed;
  for (const std::string& line : configLines) {
    if (line.empty() || line.front() != '[') continue;
    std::string name = sectionNameOf(line);
    // A later header of a name already listed starts a section that is never read.
    if (matchHostPattern(pattern, name) && listed.insert(name).second) hosts.names.push_back(std::move(name));
  }
  freeHostPattern(pattern);
  return hosts;
}

}  // namespace telmony
