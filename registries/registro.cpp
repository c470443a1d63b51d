#include "registries/registro.h"

#include "core/avvio.h"
#include "core/datamodel.h"
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"

#include <QEvent>
#include <QHeaderView>
#include <QTextDocument>

namespace registries {

Registro::Registro(QWidget *parent, DescrizioneRegistro descrizione)
    : forms::Window(parent, descrizione.formName, descrizione.caption), m_d(std::move(descrizione))
{
}

tbl::Cursor &Registro::tabella() const
{
    return forms::session().cursor(m_d.alias);
}

QString Registro::valore(const tbl::Cursor &riga, const QString &campo)
{
    return riga.get(campo).toText().trimmed();
}

void Registro::salvaRiga()
{
    tbl::Session &s = forms::session();
    tbl::Cursor *c = s.find(m_d.alias);
    if (!c || !c->hasPending())
        return;
    // What the row holds as typed: a rollback takes the row's buffer back
    // to the file, and the typing must not be lost with it.
    const int recno = c->recno();
    const int righe = c->recordCount();   // a new row pending among them
    const tbl::Record valori = c->snapshot();
    try {
        tbl::Transaction tx(s);
        c->commit();
        tx.commit();
    } catch (...) {
        try {
            if (s.isOpen(m_d.alias) && !c->hasPending()) {
                // The rollback took a new row away with its buffer.
                if (c->recordCount() < righe) {
                    c->appendBlank();
                    c->copyByPosition(valori);
                } else if (recno <= c->recordCount()) {
                    c->go(recno);
                    for (int i = 0; i < int(valori.size()); ++i)
                        if (!(c->get(i) == valori[size_t(i)]))
                            c->set(i, valori[size_t(i)]);
                }
            }
        } catch (...) {
            // The table's state is as before the save; the typing is what is lost.
        }
        refresh();
        throw;
    }
}

bool Registro::eventFilter(QObject *watched, QEvent *event)
{
    if (m_c.lista && (watched == m_c.lista || watched == m_c.lista->viewport())) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress) {
            // Before the list moves off the row (the table layer would store
            // it on its own, field by field): a failed save keeps the list
            // where it is.
            if (!forms::guard([this] { salvaRiga(); }, this))
                return true;
        }
    }
    return forms::Window::eventFilter(watched, event);
}

void Registro::prepara(const ControlliRegistro &controlli, const QList<Inserimento> &inserimenti)
{
    m_c = controlli;
    const core::TableDef *def = core::findTable(m_d.alias);
    Q_ASSERT(def);
    // The detail fields, bound by their names.
    for (const tbl::FieldDef &f : def->schema.fields()) {
        QWidget *w = findChild<QWidget *>(f.name);
        if (auto *t = qobject_cast<forms::TextBox *>(w))
            t->bind(m_d.alias, f.name);
        else if (auto *e = qobject_cast<forms::EditBox *>(w)) {
            e->bind(m_d.alias, f.name);
            // Names, streets and towns: two lines, wrapping; the notes take
            // the room they are given.
            if (f.name != core::campi::varie) {
                e->setFixedHeight(e->fontMetrics().lineSpacing() * 2 + 2 * int(e->document()->documentMargin())
                                  + 2 * e->frameWidth() + 2);
                e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 24);
            }
        }
    }
    for (const Inserimento &i : inserimenti) {
        if (auto *t = findChild<forms::TextBox *>(i.campo)) {
            if (!i.mask.isEmpty())
                t->setMask(i.mask);
            if (i.maxLength > 0)
                t->setMaxLength(i.maxLength);
            t->setUpperCase(i.upper);
        } else if (auto *e = findChild<forms::EditBox *>(i.campo)) {
            if (i.maxLength > 0)
                e->setMaxLength(i.maxLength);
            e->setUpperCase(i.upper);
        }
    }
    // The code is written once, by the add, and never edited.
    if (auto *t = findChild<forms::TextBox *>(m_d.campoCodice))
        t->setReadOnly(true);
    m_nome = findChild<QWidget *>(m_d.campoNome);
    if (auto *e = qobject_cast<forms::EditBox *>(m_nome))
        e->onLostFocus([this] { m_c.lista->refresh(); });

    m_c.codice->setMaxLength(20);
    m_c.codice->setUpperCase(true);
    m_c.codice->setKind(forms::ValueKind::Text);

    forms::Grid *lista = m_c.lista;
    lista->setRecordSource(m_d.alias);
    lista->addColumn(QStringLiteral("Codice"), m_d.campoCodice, 110);
    lista->addColumn(QStringLiteral("Nome"), m_d.campoNome, 220);
    lista->setReadOnly(true);
    lista->setCellSelection(false);
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->installEventFilter(this);
    lista->viewport()->installEventFilter(this);
    // Every change of the current row redraws the details, by mouse or by
    // keyboard: typing after a move always goes into the row the list shows.
    lista->onRowChanged([this] { refresh(); });
    lista->onHeaderClick([this](int column) {
        if (m_d.tagNome.isEmpty())
            return;
        ordina(column == 0 ? m_d.tagCodice : m_d.tagNome);
        tabella().goTop();
        refresh();
    });

    m_c.aggiungi->onClick([this] { aggiungi(); });
    m_c.compila->setIcon(forms::icon(QStringLiteral("confirm")));
    m_c.compila->onClick([this] { compilaCambiale(); });
    m_c.fine->setIcon(forms::icon(QStringLiteral("exit")));
    m_c.fine->onClick([this] { fine(); });
    setExitButton(m_c.fine);
}

void Registro::ordina(const QString &tag)
{
    salvaRiga();
    tabella().setOrder(tag);
}

void Registro::onLoad()
{
    tbl::Session &s = forms::session();
    tbl::Settings &settings = s.settings();
    settings.deletedHidden = true;
    settings.exact = false;
    settings.defaultMode = tbl::OpenMode::Shared;

    apertura();
    core::globals().*m_d.pronto = 1;

    tbl::Cursor &c = s.isOpen(m_d.alias) ? s.cursor(m_d.alias)
                                          : core::apriTabella(s, m_d.alias, m_d.alias, tbl::OpenMode::Shared);
    core::applyModelTags(c);
    c.setBuffering(tbl::Buffering::Row);
    c.setOrder(m_d.tagCodice);
    c.goTop();
    refresh();
    m_c.codice->setFocus(Qt::OtherFocusReason);
}

void Registro::aggiungi()
{
    const QString codice = m_c.codice->text().trimmed();
    if (codice.isEmpty()) {
        forms::MessageBox::notice(this, QStringLiteral("Inserire un codice"), QStringLiteral("Attenzione"));
        return;
    }
    if (!forms::MessageBox::ask(this, m_d.titoloConferma, m_d.testoConferma + QStringLiteral("\n\rVuoi continuare ?")))
        return;
    salvaRiga();
    forms::session().settings().exact = true;
    tbl::Cursor &c = tabella();
    ordina(m_d.tagCodice);
    if (c.seek(codice, tbl::SeekMode::Exact)) {
        refresh();
        forms::MessageBox::notice(this, QStringLiteral("Codice già assegnato"), QString());
        m_c.codice->setFocus(Qt::OtherFocusReason);
        return;
    }
    c.appendBlank();
    c.set(m_d.campoCodice, codice);
    refresh();
    if (m_nome)
        m_nome->setFocus(Qt::OtherFocusReason);
}

void Registro::compilaCambiale()
{
    tbl::Cursor &c = tabella();
    if (c.count() == 0) {
        forms::MessageBox::notice(this, m_d.testoVuoto);
        return;
    }
    salvaRiga();
    consegna(c);
    forms::session().close(m_d.alias);
    closeWindow();
}

void Registro::fine()
{
    tbl::Session &s = forms::session();
    if (s.isOpen(m_d.alias)) {
        salvaRiga();
        s.close(m_d.alias);
    }
    core::globals().*m_d.pronto = 0;
    closeWindow();
}

} // namespace registries
