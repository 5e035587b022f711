// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/form_script.h"

#include "cases/case_form.h"

#include <QFile>

namespace tolvar {

// Builds the helper as a function that runs itself. %1 becomes the section ids, %2 the report
// list's id or name, and %3 the id of the case id field. The function returns true once
// window.tolvarForm is set.
QString FormScript() {
    // The sections in the order the tool's case code counts them.
    QString sections;
    // Each name becomes a quoted item with a trailing comma, e.g. 'a','b', which a script array
    // literal accepts.
    for (const char* name : kCaseSections)
        sections += QString("'%1',").arg(name);
    // collect and apply both find controls by position: collect lists each section in
    // kCaseSections order with every input, select, textarea and ol inside it in document order,
    // and apply addresses a control by section index s and control index f. An ol yields each li's
    // label texts in place of a value. setYears empties V_YEAR and puts the first text in as a
    // selected option with an empty value, ahead of the years.
    return QString(R"js(
(function () {
  var sections = [%1];
  function controls(root) {
    return Array.prototype.slice.call(root.querySelectorAll('input,select,textarea,ol'));
  }
  function reportList() {
    return document.getElementById('%2') || document.getElementsByName('%2')[0] || null;
  }
  function texts(list) {
    return Array.prototype.map.call(list, function (e) { return e.textContent; });
  }
  window.tolvarForm = {
    collect: function () {
      var id = document.getElementById('%3');
      return JSON.stringify({
        caseId: id ? id.value : '',
        sections: sections.map(function (name) {
          var root = document.getElementById(name);
          if (!root) return { name: name, found: false, fields: [] };
          return { name: name, found: true, fields: controls(root).map(function (c) {
            var f = { tag: c.tagName, type: (c.type || '').toUpperCase(), id: c.id || '',
                      name: c.getAttribute('name') || '', value: '', checked: false,
                      options: [], reports: [] };
            if (c.tagName === 'OL') {
              f.reports = Array.prototype.filter.call(c.children, function (li) {
                return li.tagName === 'LI';
              }).map(function (li) { return texts(li.querySelectorAll('label')); });
            } else {
              f.value = c.value || '';
              f.checked = !!c.checked;
              if (c.tagName === 'SELECT')
                f.options = Array.prototype.map.call(c.options, function (o) { return o.value; });
            }
            return f;
          }) };
        })
      });
    },
    apply: function (caseId, fills) {
      var id = document.getElementById('%3');
      if (id) id.value = caseId;
      fills.forEach(function (p) {
        var root = document.getElementById(sections[p.s]);
        var c = root ? controls(root)[p.f] : null;
        if (!c) return;
        if (p.addOption) {
          var o = document.createElement('option');
          o.value = p.value;
          o.text = p.value;
          c.add(o);
        }
        if ('value' in p) c.value = p.value;
        if ('checked' in p) c.checked = p.checked;
        if ('html' in p) c.innerHTML = p.html;
      });
      return true;
    },
    setCaseId: function (caseId) {
      var id = document.getElementById('%3');
      if (id) id.value = caseId;
    },
    reports: function () {
      var list = reportList();
      return list ? list.innerHTML : null;
    },
    setReports: function (html) {
      var list = reportList();
      if (list) list.innerHTML = html;
    },
    setYears: function (first, years) {
      var list = document.getElementById('V_YEAR');
      if (!list) return;
      list.options.length = 0;
      list.add(new Option(first, '', true, true));
      years.forEach(function (y) { list.add(new Option(y, y)); });
    }
  };
  return true;
})();
)js")
        .arg(sections, kReportsList, kCaseIdField);
}

// Reads the channel library from Qt's resource path and returns an empty script when it cannot be
// opened. Otherwise the library is followed by code that binds window.tool and fires 'toolready'
// on the document, so page scripts can wait for it.
QString ChannelScript() {
    QFile file(":/qtwebchannel/qwebchannel.js");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()) + R"js(
new QWebChannel(qt.webChannelTransport, function (channel) {
  window.tool = channel.objects.tool;
  document.dispatchEvent(new Event('toolready'));
});
)js";
}

} // namespace tolvar
