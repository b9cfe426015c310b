// Handing a document's paragraphs to a caller, as the C interface describes them.
#include <string>
#include <vector>

#include "api/session.h"
#include "loading/document_reader.h"
#include "model/paragraph_builder.h"
#include "render/sink.h"

namespace samna::convert {
namespace {

// The C form of one paragraph, built in buffers reused from one paragraph to the next.
class CParagraph {
 public:
  const samna_paragraph &from(const Paragraph &p) {
    utf8_.clear();
    runs_.clear();
    tabs_.clear();
    std::vector<size_t> starts;
    for (const Run &run : p.runs) {
      starts.push_back(utf8_.size());
      for (uint32_t i = run.begin; i < run.end; ++i) appendUtf8(p.text[i]);
    }
    for (size_t i = 0; i < p.runs.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1] : utf8_.size();
      runs_.push_back({static_cast<int>(p.runs[i].special), p.runs[i].attrs, utf8_.data() + starts[i],
                       end - starts[i]});
    }
    for (const TabStop &t : p.layout.tabs) tabs_.push_back({static_cast<int>(t.kind), t.position});
    out_ = {runs_.data(), runs_.size(), tabs_.data(), tabs_.size(),
            p.layout.leftMargin, p.layout.rightMargin, p.layout.leftIndent, p.layout.firstIndent,
            p.layout.rightIndent(), static_cast<int>(p.end), p.index};
    return out_;
  }

 private:
  void appendUtf8(char32_t c) {
    if (c < 0x80) {
      utf8_ += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8_ += static_cast<char>(0xC0 | (c >> 6));
      utf8_ += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8_ += static_cast<char>(0xE0 | (c >> 12));
      utf8_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8_ += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  std::string utf8_;
  std::vector<samna_run> runs_;
  std::vector<samna_tab> tabs_;
  samna_paragraph out_{};
};

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" samna_result *samna_read(samna_converter *converter, const samna_input *input,
                                    samna_paragraph_fn paragraph, void *user) {
  if (paragraph == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no paragraph callback");
  InputFile file;
  // The walk starts before the hash is read, so that it stays ahead of the filter's read.
  std::unique_ptr<samna_result> result = openSession(converter, input, file, false);
  if (result == nullptr || result->status != SAMNA_OK) return result.release();
  Assessment assessment(file);
  if (!hashSession(file, *result)) return result.release();

  CParagraph c;
  bool stopped = false;
  ParagraphBuilder builder(*converter->charset, result->warnings, [&](const Paragraph &p) {
    stopped = paragraph(user, &c.from(p)) != 0;
    return !stopped;
  });
  const ReadStatus read = readDocument(*converter->filter, assessment.source(), builder);
  assessment.finish(*result);
  if (read == ReadStatus::kOutOfMemory) {
    result->status = SAMNA_ERROR_MEMORY;
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_MEMORY);
  } else if (stopped) {
    result->status = SAMNA_ERROR_STOPPED;
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_STOPPED);
  }
  result->paragraphs = builder.paragraphs();
  result->characters = builder.characters();
  return result.release();
}
