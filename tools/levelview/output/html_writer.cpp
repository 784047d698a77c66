/*
 * Import events become one HTML page, in which run sections and file notes follow each other as
 * they arrive and Finish closes the page. Whatever is written directly goes through Body, which
 * starts the page if needed and drains the section pool, so the order holds with or without
 * threads. Warnings are sorted by inRun_: those outside a numbered run gather until FileEnds.
 */
#include "tools/levelview/output/html_writer.h"

#include "tools/levelview/output/html/html_front_page.h"
#include "tools/levelview/output/html/html_output.h"
#include "tools/levelview/output/html/html_report.h"

namespace Levelview {

HtmlWriter::HtmlWriter(OutputBuffer& out, std::size_t sectionThreads) : out_(out) {
  if (sectionThreads > 0) sectionPool_ = std::make_unique<RunSectionPool>(out_, sectionThreads);
}

void HtmlWriter::BeginPage() {
  // Several paths lead here, whichever event comes first, so later calls must do nothing.
  if (begun_) return;
  begun_ = true;
  HtmlOutput html(out_);
  WriteHtmlReportBegin(html, "Levelling report");
  html.EndRecord();
}

OutputBuffer& HtmlWriter::Body() {
  BeginPage();
  // What follows comes after the sections queued so far.
  if (sectionPool_) sectionPool_->WriteAll();
  return out_;
}

// Call it last, as it ends the page. Without a single run the page is still complete, because Body
// writes its start.
void HtmlWriter::Finish(const ReportFacts& facts, const JobOverview& overview,
                        const std::vector<DoubleRun>& doubleRuns) {
  HtmlOutput html(Body());
  html << "<div class=\"front-page\">\n";
  WriteHtmlFrontPage(html, facts, overview, doubleRuns);
  html << "</div>\n";
  WriteHtmlReportEnd(html);
  html.EndRecord();
}

void HtmlWriter::FileBegins(const FileHeading& file) {
  path_ = file.path;
  inRun_ = false;
  fileWarnings_.clear();
}

// A run numbered 0 counts as outside the runs, so its warnings go to the file's notes.
void HtmlWriter::RunBegins(const RunHeading& run) { inRun_ = run.number != 0; }

void HtmlWriter::RunEnds(const RunSummary& run) {
  inRun_ = false;
  // A run without a levelling gets no section and uses up no anchor, so anchors stay consecutive
  // from 1.
  if (run.levelling == nullptr) return;
  ++sections_;
  if (sectionPool_) {
    // Not Body, which would wait for the queued sections at each run and leave the threads nothing
    // to do side by side.
    BeginPage();
    sectionPool_->Queue(run.levelling, run.number, sections_);
    return;
  }
  HtmlOutput html(Body());
  WriteHtmlReportRun(html, *run.levelling, run.number, sections_);
  html.EndRecord();
}

void HtmlWriter::Warning(const WarningRecord& warning) {
  // A run's section shows the warnings of its lines.
  if (!inRun_) fileWarnings_.push_back(warning);
}

void HtmlWriter::FileEnds(const FileSummary& file) {
  // The file's sections are out before its end, and before levelview
  // flushes the output.
  Body();
  // A file with no warnings of its own that was not cancelled gets no notes block.
  if (fileWarnings_.empty() && !file.cancelled) return;
  HtmlOutput html(Body());
  html << "<div class=\"file-notes\">\n<h3>" << Escaped{path_} << ": outside its runs</h3>\n";
  if (file.cancelled) {
    html << "<p class=\"verdict outside\">Import cancelled after line " << file.lines
         << ": what is shown is incomplete.</p>\n";
  }
  if (!fileWarnings_.empty()) {
    html << "<ul class=\"warnings\">";
    for (const WarningRecord& warning : fileWarnings_) {
      html << "<li><span class=\"line\">";
      // A line number of 0 marks a warning about the file as a whole.
      if (warning.line > 0) {
        html << "line " << warning.line;
      } else {
        html << "file";
      }
      html << "</span>" << Escaped{warning.message} << "</li>";
    }
    html << "</ul>\n";
  }
  html << "</div>\n";
  html.EndRecord();
}

void HtmlWriter::FileFailed(const std::string& path, const std::string& message) {
  HtmlOutput html(Body());
  html << "<div class=\"file-notes\">\n<p class=\"verdict outside\">" << Escaped{path} << ": " << Escaped{message}
       << "</p>\n</div>\n";
  html.EndRecord();
}

}  // namespace Levelview
