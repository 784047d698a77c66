// The handlers that turn one record (one line) into calls on the host's
// sink. Each reads `context.line` and the state carried between lines.
#ifndef TOLVAREN_READER_RECORD_HANDLERS_H
#define TOLVAREN_READER_RECORD_HANDLERS_H

#include "plugin/tolvaren.h"
#include "reader/import_context.h"

namespace Reader {

// Codes 0, 6 and 13: a note that names a two-back-two-fore observation
// order after "LVProcess:" switches the paired procedure on for good.
void HandleProcedureNote(ImportContext& context);
// Code 10: the job name, which prefixes the names of the runs that follow.
void HandleJobRecord(ImportContext& context);
// Code 61: starts a run and its starting point.
void HandleRunStart(ImportContext& context, ILevelDataSink& sink);
// Code 62: the block number for the sights that follow.
void HandleBlockRecord(ImportContext& context);

// Runs the handler for `code`, if there is one. Sight records (code 63)
// never come here: the import handles them before it looks at the code.
// Inline: it runs for every line.
inline void DispatchRecord(unsigned code, ImportContext& context, ILevelDataSink& sink) {
  switch (code) {
    case 0:
    case 6:
    case 13:
      HandleProcedureNote(context);
      break;
    case 10:
      HandleJobRecord(context);
      break;
    case 61:
      HandleRunStart(context, sink);
      break;
    case 62:
      HandleBlockRecord(context);
      break;
    default:
      break;
  }
}

}  // namespace Reader

#endif
