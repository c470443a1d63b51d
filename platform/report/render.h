#pragma once
// The renderer of the report engine, shared by its outputs: lays a layout's
// bands out page by page over the rows of a source and paints their objects
// onto a QPrinter. Not part of the engine's public face (see report.h).
#include "platform/expr/expr.h"
#include "platform/report/layout.h"
#include "platform/report/source.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QPrinter;

namespace report::detail {

// The layout file's name, and an object as messages name it.
QString layoutName(const Layout &layout);
QString objectLabel(const LayoutObject &o);

// What expressions see during a run.
class RunContext : public expr::Context {
public:
    explicit RunContext(ReportSource &source) : m_source(source) {}
    std::optional<Value> lookup(const QString &alias, const QString &name) const override
    {
        if (alias.isEmpty()) {
            if (name.compare(QLatin1String("_pageno"), Qt::CaseInsensitive) == 0)
                return Value(page);
            if (name.compare(QLatin1String("_pagetot"), Qt::CaseInsensitive) == 0)
                return Value(pages);
        }
        return m_source.lookup(alias, name);
    }
    bool exact() const override { return m_source.exact(); }

    int page = 0;
    int pages = 0;

private:
    ReportSource &m_source;
};

struct BandInstance {
    BandKind kind;
    int row;        // -1: no row
    double top;     // units from the top of the sheet
};
using PagePlan = QList<BandInstance>;

// Where each band of a run of `rows` rows stands, page by page, on a sheet
// `pageHeight` units high.
QList<PagePlan> paginate(const Layout &layout, int rows, double pageHeight);

struct PreparedObject {
    const LayoutObject *object = nullptr;
    expr::Expression value;      // fields
    expr::Expression printWhen;  // empty: always
    bool hasPrintWhen = false;
    QImage image;                // pictures
    QFont font;
};

class Renderer {
public:
    Renderer(const Layout &layout, ReportSource &source, const Scope &scope);
    // One pass: plans the pages and paints them (or, without a printer,
    // only evaluates every object, to find errors before a dialog shows).
    int run(QPrinter *printer);

private:
    void prepare();
    void paintBand(const BandInstance &b, QPainter *painter);
    double dev(double units) const { return units * m_scale; }
    void paintObject(QPainter &painter, const PreparedObject &p, const QString &text, double bandTop);

    const Layout &m_layout;
    ReportSource &m_source;
    Scope m_scope;
    RunContext m_context;
    QHash<int, QList<PreparedObject>> m_objects;   // by band kind, in record order
    double m_scale = 1;
};

} // namespace report::detail
