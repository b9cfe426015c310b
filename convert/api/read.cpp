// SPDX-License-Identifier: BSD-2-Clause
// Handing a document's paragraphs to a caller, as the C interface describes them.
#include <string>
#include <vector>

#include "api/options.h"
#include "api/session.h"
#include "loading/document_reader.h"
#include "model/paragraph_builder.h"
#include "render/utf8.h"

namespace samna::convert {
namespace {

// The C form of one paragraph, built in buffers reused from one paragraph to the next.
class CParagraph {
 public:
  // The paragraph returned points into this object's own buffers, so it holds only until the next
  // call, which clears and refills them.
  const samna_paragraph &from(const Paragraph &p) {
    utf8_.clear();
    runs_.clear();
    tabs_.clear();
    for (const Run &run : p.runs) {
      const size_t start = utf8_.size();
      for (uint32_t i = run.begin; i < run.end; ++i) {
        char bytes[4];
        utf8_.append(bytes, encodeUtf8(bytes, p.text[i]));
      }
      // The pointer stays null for now, because a later append may move the buffer. Sizes count
      // bytes, not characters: for runs "aé" and "b" they are 3 and 1, and the loop below places
      // the runs at offsets 0 and 3.
      runs_.push_back({static_cast<int>(run.special), run.attrs, nullptr, utf8_.size() - start});
    }
    // The text is whole now: each run points into it where the one before it ends.
    const char *text = utf8_.data();
    for (samna_run &run : runs_) {
      run.text = text;
      text += run.size;
    }
    for (const TabStop &t : p.layout.tabs) tabs_.push_back({static_cast<int>(t.kind), t.position});
    // Filled by position, so the order must match the fields of samna_paragraph; two margins
    // swapped would still compile.
    out_ = {runs_.data(),
            runs_.size(),
            tabs_.data(),
            tabs_.size(),
            p.layout.leftMargin,
            p.layout.rightMargin,
            p.layout.leftIndent,
            p.layout.firstIndent,
            p.layout.rightIndent(),
            static_cast<int>(p.end),
            p.index};
    return out_;
  }

 private:
  std::string utf8_;
  std::vector<samna_run> runs_;
  std::vector<samna_tab> tabs_;
  samna_paragraph out_{};
};

// The converter is dereferenced only after start() has succeeded. Warnings go straight into the
// result while the builder works.
samna_result *readWith(samna_converter *converter, const samna_input *input, const samna_options &options,
                       samna_paragraph_fn paragraph, void *user) {
  if (paragraph == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no paragraph callback");
  Session session(converter, input, options);
  if (!session.start()) return session.release();
  samna_result &result = *session.result();
  CParagraph c;
  bool stopped = false;
  ParagraphBuilder builder(*converter->charset, result.warnings, [&](const Paragraph &p) {
    // The two conventions are opposite: the caller returns nonzero to stop, the builder's callback
    // returns true to go on. A caller's 1 therefore becomes false.
    stopped = paragraph(user, &c.from(p)) != 0;
    return !stopped;
  });
  session.read(builder);
  session.finish();
  // Only a result that is still good becomes "stopped"; a failure recorded earlier keeps its own
  // status.
  if (stopped && result.status == SAMNA_OK) {
    result.fail(SAMNA_ERROR_STOPPED, samna_status_message(SAMNA_ERROR_STOPPED));
  }
  // Set also after a stop or a failure, so the result tells how far the builder got.
  result.paragraphs = builder.paragraphs();
  result.characters = builder.characters();
  return session.release();
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" samna_result *samna_read(samna_converter *converter, const samna_input *input, samna_paragraph_fn paragraph,
                                    void *user) {
  return readWith(converter, input, defaultOptions(), paragraph, user);
}

extern "C" samna_result *samna_read_with(samna_converter *converter, const samna_input *input,
                                         const samna_options *options, samna_paragraph_fn paragraph, void *user) {
  samna_options resolved;
  if (!readOptions(options, resolved)) return failedResult(SAMNA_ERROR_ARGUMENT, "options of an unknown size");
  return readWith(converter, input, resolved, paragraph, user);
}
