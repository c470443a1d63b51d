#pragma once
// The window kit: everything a window of the program is built from.
//
//   window.h      Window (modal/non-modal, exit handler, got-focus hook), Container
//   controls.h    TextBox, EditBox, CheckBox, OptionGroup, ComboBox, Spinner,
//                 Button (+ icon()), Label, SearchBox, Timer
//   grid.h        Grid over a cursor (CursorModel)
//   binding.h     Binding to a field, ValueBinding / RecordBinding to any other value, refreshAll
//   masks.h       numeric and text input masks
//   messagebox.h  MessageBox (questions, notices, errors), Notice (transient)
//   popupmenu.h   PopupMenu dropping below a button or label
//   application.h Application (error boundary), guard(), guarded()
//   testing.h     MessageScript, PopupScript, waitFor() for window tests
//
// A window is mostly declarations:
//
//   class ArchiveWindow : public forms::Window {
//   public:
//       explicit ArchiveWindow(QWidget *parent)
//           : Window(parent, "archcambiali", "Archivio Cambiali", Options{.modal = true, .movable = false})
//       {
//           auto *bills = new forms::Grid(this, "Grid2");
//           bills->setRecordSource("archcambiali");
//           bills->addColumn("Beneficiario", "beneficiar", 160);
//           bills->addColumn("Inc.", "incasso", 40);          // a logical field: a check box
//           bills->onRowChanged([this] { refresh(); });
//           auto *collected = new forms::CheckBox(this, "Check1", "Incassata:");
//           collected->bind("archcambiali", "incasso");
//           collected->onClick([this] { commitBills(); });
//           auto *bank = new forms::TextBox(this, "Text10");
//           bank->bind("archcambiali", "bancainca");
//           bank->setMaxLength(50);
//           bank->onLostFocus([this] { commitBills(); });
//           auto *close = new forms::Button(this, "Command4", "Chiudi", forms::icon("exit"));
//           close->onClick([this] { /* close the tables */ closeWindow(); });
//           setExitButton(close);   // Escape and the title bar's close run "Chiudi"
//       }
//   protected:
//       void onLoad() override { /* open the tables: throws -> error box, no window */ }
//       void onGotFocus() override { /* first series, filter the bills */ refresh(); }
//   };
//
//   ArchiveWindow w(this);
//   w.exec();   // modal: returns when "Chiudi" has closed it
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/masks.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/popupmenu.h"
#include "platform/forms/window.h"
