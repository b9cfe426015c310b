// SPDX-License-Identifier: BSD-2-Clause
// model_dump DOCUMENT: the document's paragraph model as JSON, for the consumer checks to compare
// what office programs read with: one object a paragraph (a paragraph cut at the length cap
// joined with the rest of it), with its text, its runs, indents in twips and tab stops.
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "samna/convert.h"

namespace {

using nlohmann::json;

// Reads one document through the C interface and prints its paragraphs as a single JSON array.
// samna_read hands paragraphs to collect, and the Model passed as the user pointer holds the array
// so far and whether the next call goes on with its last entry. The array is printed only after
// the read has ended with SAMNA_OK, so a failed read leaves a message on stderr and exit status 1.
struct Model {
  json paragraphs = json::array();
  bool joining = false;
};

// Indexed by the run kind, so the names must stay in the order of the SAMNA_RUN_ values; a kind
// outside the table gives "?".
const char *kindName(int kind) {
  static const char *const kNames[] = {"text", "tab", "no-break space", "soft hyphen", "page number"};
  return kind >= 0 && kind <= SAMNA_RUN_PAGE_NUMBER ? kNames[kind] : "?";
}

json layoutOf(const samna_paragraph *p) {
  json tabs = json::array();
  for (size_t i = 0; i < p->tab_count; ++i) {
    tabs.push_back(
        {{"kind", p->tabs[i].kind == SAMNA_TAB_DECIMAL ? "decimal" : "left"}, {"position", p->tabs[i].position}});
  }
  return {{"left_indent", p->left_indent},
          {"first_indent", p->first_indent},
          {"right_indent", p->right_indent},
          {"tabs", tabs}};
}

int collect(void *user, const samna_paragraph *p) {
  auto &model = *static_cast<Model *>(user);
  // A piece that continues a capped paragraph adds only text and runs: the layout stays that of
  // the first piece.
  if (!model.joining) {
    json paragraph = layoutOf(p);
    paragraph["text"] = "";
    paragraph["runs"] = json::array();
    model.paragraphs.push_back(paragraph);
  }
  json &current = model.paragraphs.back();
  for (size_t i = 0; i < p->run_count; ++i) {
    const samna_run &r = p->runs[i];
    const std::string text(r.text, r.size);
    current["text"] = current["text"].get<std::string>() + text;
    current["runs"].push_back({{"kind", kindName(r.kind)},
                               {"bold", (r.attrs & SAMNA_ATTR_BOLD) != 0},
                               {"italic", (r.attrs & SAMNA_ATTR_ITALIC) != 0},
                               {"underline", (r.attrs & SAMNA_ATTR_UNDERLINE) != 0},
                               {"text", text}});
  }
  // Pieces that end capped, capped and then otherwise become one object, because the flag is still
  // set when the second and third arrive.
  model.joining = p->end == SAMNA_END_CAPPED;
  return 0;
}

int dump(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: model_dump DOCUMENT\n");
    return 2;
  }
  samna_converter *converter = samna_converter_new(nullptr, nullptr);
  if (converter == nullptr || samna_converter_status(converter) != SAMNA_OK) {
    std::fprintf(stderr, "model_dump: %s\n", converter != nullptr ? samna_converter_error(converter) : "no memory");
    samna_converter_free(converter);
    return 1;
  }
  Model model;
  const samna_input input{argv[1], -1, nullptr};
  samna_result *result = samna_read(converter, &input, collect, &model);
  const int status = samna_result_status(result);
  // The status is copied and the message printed before the result they are read from is freed.
  if (status != SAMNA_OK) std::fprintf(stderr, "model_dump: %s\n", samna_result_message(result));
  samna_result_free(result);
  samna_converter_free(converter);
  if (status != SAMNA_OK) return 1;
  std::puts(model.paragraphs.dump().c_str());
  return 0;
}

}  // namespace

// Building the JSON can throw, for one when dump() meets a string that is not valid UTF-8; that
// ends as exit status 1.
int main(int argc, char **argv) {
  try {
    return dump(argc, argv);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "model_dump: %s\n", e.what());
    return 1;
  }
}
