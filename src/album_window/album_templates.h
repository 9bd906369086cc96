#pragma once
// Album templates: every layout and output setting of the album window kept under a
// name, in the program-wide store (core::album_format_names / album_format_settings)
// and in "album_format.txt" after the company defaults.
//
// A record is 61 lines joined by a lone CR: "name*type_format", then "name*key*value"
// for the 60 keys of template_keys() in their order. Lengths carry the unit they were
// typed in ("320.00mm"; an empty field is the bare unit). A value's "~", "*" and line
// breaks are written "~t", "~s", "~r" and "~n", so every text comes back as it was typed;
// a name may hold none of "*", "~", ":" or a line break.
//
// In the file each record is one line ended CR LF, so its inner CRs make it 61 lines.
// A line "key~value" (a "~" before any "*") is a company default and is kept as it
// stands; a line with "*" belongs to the template named before the first "*"; an old
// format line "name:key:value" is read as "name*key*value". Consecutive lines of one
// name (letter case ignored) form one record.
#include "album_window/album_defaults.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace album_ui {

enum class template_value { number, text, length, flag, row_index, row_text, path, max_res, jpeg_quality };

struct template_key {
    const char* key;     // as written in the record
    const char* control; // the window's control of the value
    template_value kind;
};

/// The 60 keys of a record, in their order.
const std::vector<template_key>& template_keys();

QString escape_template_value(const QString& value);
QString unescape_template_value(const QString& raw);

/// Why `name` cannot name a template, in a message that names the field; empty when it can.
QString template_name_problem(const QString& name);

/// One line of a record, split at its first two "*"; the value unescaped.
struct template_line {
    QString name, key, value;
};
template_line split_template_line(const QString& line);

/// The store's position of `name` (letter case ignored, the first match); -1 when absent.
int find_template(const QString& name);

/// The message for a file whose templates cannot be read.
QString damaged_templates_message(int line);

} // namespace album_ui
