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
//   class InvoiceWindow : public forms::Window {
//   public:
//       explicit InvoiceWindow(QWidget *parent)
//           : Window(parent, "invoices", "Fatture", Options{.modal = true, .movable = false})
//       {
//           auto *list = new forms::Grid(this, "Grid1");
//           list->setRecordSource("invoices");
//           list->addColumn("Cliente", "customer", 160);
//           list->addColumn("Pag.", "paid", 40);              // a logical field: a check box
//           list->onRowChanged([this] { refresh(); });
//           auto *paid = new forms::CheckBox(this, "Check1", "Pagata:");
//           paid->bind("invoices", "paid");
//           paid->onClick([this] { commitInvoices(); });
//           auto *bank = new forms::TextBox(this, "Text1");
//           bank->bind("invoices", "bank");
//           bank->setMaxLength(50);
//           bank->onLostFocus([this] { commitInvoices(); });
//           auto *close = new forms::Button(this, "Command1", "Chiudi", forms::icon("exit"));
//           close->onClick([this] { /* close the tables */ closeWindow(); });
//           setExitButton(close);   // Escape and the title bar's close run "Chiudi"
//       }
//   protected:
//       void onLoad() override { /* open the tables: throws -> error box, no window */ }
//       void onGotFocus() override { /* filter the invoices */ refresh(); }
//   };
//
//   InvoiceWindow w(this);
//   w.exec();   // modal: returns when "Chiudi" has closed it
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/masks.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/popupmenu.h"
#include "platform/forms/window.h"
