// compat/host/PDFWriter.cpp
#include "PDFWriter.h"

#include <windows.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

namespace standin {

namespace {

// WritePDF turns the sheets of a job into a PDF: it checks the sizes, opens the file and lets
// cairo push the bytes out through WriteBytes, which keeps the first Windows error in the shared
// Output. DrawSheet paints one sheet with the small stroke helpers above it. WritePDF takes the
// page size from MediaMargin and DrawSheet takes the origin of the trim box from it, so both must
// keep using that one rule. The Output and its file handle have to outlast the cairo surface.
struct Output
{
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
};

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<Output*>(closure);
    // WriteFile may take fewer bytes than offered, so the rest is offered again. Once an error is
    // stored, later calls write nothing and report failure straight away.
    while (length > 0 && out->error == 0) {
        DWORD written = 0;
        if (!WriteFile(out->file, data, length, &written, nullptr) || written == 0) {
            out->error = GetLastError();
            // A write of no bytes can leave no error code, and a zero would count as success in
            // the return below, so a code is put in its place.
            if (out->error == 0) out->error = ERROR_DISK_FULL;
            break;
        }
        data += written;
        length -= written;
    }
    return out->error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

bool AnyMark(const PDFExportSettings& s)
{
    return s.cropMarks || s.bleedMarks || s.registrationMarks || s.colorBars || s.pageInformation;
}

void Line(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

/// Corner marks outside the rectangle (x, y, w, h), `offset` away from it.
void CornerMarks(cairo_t* cr, double x, double y, double w, double h, double offset)
{
    const double xs[2] = {x, x + w}, ys[2] = {y, y + h};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The signs point away from the box: with x = 100 and an offset of 6, the level stroke
            // at the top left corner runs from 94 to 76.
            const double dx = i ? 1 : -1, dy = j ? 1 : -1;
            Line(cr, xs[i] + dx * offset, ys[j], xs[i] + dx * (offset + cMarkLength), ys[j]);
            Line(cr, xs[i], ys[j] + dy * offset, xs[i], ys[j] + dy * (offset + cMarkLength));
        }
}

/// Draws digits and dashes as seven-segment strokes of `size` points high, from (x, y) at their
/// bottom left: the PDF then needs no font, and the host none installed.
void SegmentText(cairo_t* cr, const std::string& text, double x, double y, double size)
{
    // Segments a-g: top, top right, bottom right, bottom, bottom left, top left, middle.
    static const unsigned char cDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const double w = size / 2, h = size / 2;
    for (char c : text) {
        // A character that is neither a digit nor a dash draws nothing but still takes up its
        // width.
        unsigned bits = c == '-' ? 0x40 : c >= '0' && c <= '9' ? cDigits[c - '0'] : 0;
        const double top = y - size, middle = y - h;
        const double ends[7][4] = {{x, top, x + w, top},       {x + w, top, x + w, middle}, {x + w, middle, x + w, y},
                                   {x, y, x + w, y},           {x, middle, x, y},           {x, top, x, middle},
                                   {x, middle, x + w, middle}};
        for (int i = 0; i < 7; ++i)
            if (bits & (1u << i)) Line(cr, ends[i][0], ends[i][1], ends[i][2], ends[i][3]);
        x += w * 1.6;
    }
}

void RegistrationMark(cairo_t* cr, double cx, double cy)
{
    // The cross reaches 1.5 * 4.5 = 6.75 points from the centre, so the mark is 13.5 points across
    // and fits the 18-point band kept for marks.
    const double r = cMarkLength / 4;
    cairo_arc(cr, cx, cy, r, 0, 6.283185307179586);
    cairo_stroke(cr);
    Line(cr, cx - 1.5 * r, cy, cx + 1.5 * r, cy);
    Line(cr, cx, cy - 1.5 * r, cx, cy + 1.5 * r);
}

void DrawSheet(cairo_t* cr, const PDFJob& job, const PDFSheet& sheet)
{
    const PDFExportSettings& s = job.settings;
    // The trim box starts at these margins. With a bleed of 9, an offset of 6 and a mark turned
    // on, the margin is max(9, 24) = 24, so the bleed tint starts at 15.
    const double left = MediaMargin(sheet.bleedLeft, s), top = MediaMargin(sheet.bleedTop, s);
    const double w = sheet.trimWidth, h = sheet.trimHeight;
    // The bleed area in a pale tint, the trim area white, each page framed and numbered.
    cairo_set_source_rgb(cr, 0.85, 0.9, 1.0);
    cairo_rectangle(cr, left - sheet.bleedLeft, top - sheet.bleedTop, w + sheet.bleedLeft + sheet.bleedRight,
                    h + sheet.bleedTop + sheet.bleedBottom);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, left, top, w, h);
    cairo_fill(cr);
    const double pageWidth = w / static_cast<double>(sheet.pages.size());
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        const double x = left + pageWidth * static_cast<double>(i);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, x + 18, top + 18, pageWidth - 36, h - 36);
        cairo_stroke(cr);
        const std::string number = std::to_string(sheet.pages[i]);
        const double size = std::min(pageWidth, h) / 8;
        cairo_set_line_width(cr, size / 10);
        // A character advances by 0.8 of the size, so 0.4 per character is half the width of the
        // number: at size 50, "12" takes 80 points and starts 40 left of the centre.
        SegmentText(cr, number, x + pageWidth / 2 - size * 0.4 * static_cast<double>(number.size()), top + h / 2, size);
    }

    // The page loop leaves grey and the stroke width of the digits set, so the marks need both set
    // again.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, s.markWeight);
    if (s.cropMarks) CornerMarks(cr, left, top, w, h, s.markOffset);
    if (s.bleedMarks)
        CornerMarks(cr, left - sheet.bleedLeft, top - sheet.bleedTop, w + sheet.bleedLeft + sheet.bleedRight,
                    h + sheet.bleedTop + sheet.bleedBottom, s.markOffset);
    // The middle of the 18-point band that begins at the offset.
    const double away = s.markOffset + cMarkLength / 2;
    if (s.registrationMarks) {
        RegistrationMark(cr, left + w / 2, top - away);
        RegistrationMark(cr, left + w / 2, top + h + away);
        RegistrationMark(cr, left - away, top + h / 2);
        RegistrationMark(cr, left + w + away, top + h / 2);
    }
    if (s.colorBars) {
        const double grey[] = {1.0, 0.75, 0.5, 0.25, 0.0};
        const double size = cMarkLength / 2;
        for (int i = 0; i < 5; ++i) {
            cairo_set_source_rgb(cr, grey[i], grey[i], grey[i]);
            cairo_rectangle(cr, left + w / 4 + size * i, top - s.markOffset - size, size, size);
            cairo_fill(cr);
        }
        const double colour[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 6; ++i) {
            cairo_set_source_rgb(cr, colour[i][0], colour[i][1], colour[i][2]);
            cairo_rectangle(cr, left + w / 2 + size * i, top + h + s.markOffset, size, size);
            cairo_fill(cr);
        }
    }
    if (s.pageInformation) {
        // The colour bars leave their last patch colour as the source.
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The label is 9 points high and its foot is 13.5 beyond the offset, which centres it in
        // the band.
        SegmentText(cr, sheet.label, left, top + h + s.markOffset + cMarkLength * 0.75, cMarkLength / 2);
    }
}

} // namespace

double MediaMargin(double bleed, const PDFExportSettings& settings)
{
    return AnyMark(settings) ? std::max(bleed, settings.markOffset + cMarkLength) : bleed;
}

bool WritePDF(const PDFJob& job, std::string& error)
{
    if (job.sheets.empty()) {
        error = "no page selected";
        return false;
    }
    const PDFExportSettings& s = job.settings;
    auto mediaWidth = [&](const PDFSheet& sheet) {
        return sheet.trimWidth + MediaMargin(sheet.bleedLeft, s) + MediaMargin(sheet.bleedRight, s);
    };
    auto mediaHeight = [&](const PDFSheet& sheet) {
        return sheet.trimHeight + MediaMargin(sheet.bleedTop, s) + MediaMargin(sheet.bleedBottom, s);
    };
    // cairo writes a PDF of empty pages for sizes it cannot take, and says nothing.
    for (const PDFSheet& sheet : job.sheets) {
        const double w = mediaWidth(sheet), h = mediaHeight(sheet);
        // Written as a negated "in range" test because comparisons with a NaN are false: a NaN
        // size fails here, while a plain "too small or too large" test would let it through.
        if (!(w > 0 && w <= cMaxMediaLength && h > 0 && h <= cMaxMediaLength)) {
            error = "the page size is out of range (sheet " + sheet.label + ")";
            return false;
        }
    }
    const LPCWSTR path = job.path.c_str();
    Output out;
    // CREATE_ALWAYS empties a file that is already there, so the checks that can refuse the job
    // come before it.
    out.file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.file == INVALID_HANDLE_VALUE) {
        error = "cannot create the PDF file (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // This size is only a start; each sheet, the first included, sets its own below before
    // anything is drawn on it.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        &WriteBytes, &out, mediaWidth(job.sheets.front()), mediaHeight(job.sheets.front()));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, job.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "standin-host");
    for (const PDFSheet& sheet : job.sheets) {
        cairo_pdf_surface_set_size(surface, mediaWidth(sheet), mediaHeight(sheet));
        cairo_pdf_surface_set_page_label(surface, sheet.label.c_str());
        cairo_t* cr = cairo_create(surface);
        DrawSheet(cr, job, sheet);
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    // Finishing sends the rest of the PDF through WriteBytes, so the file must still be open, and
    // the status is only final afterwards. It is read before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    const bool closed = CloseHandle(out.file) != FALSE;
    if (status == CAIRO_STATUS_SUCCESS && out.error == 0 && closed) return true;
    // The Windows code comes first because cairo reports a failed WriteBytes only as a general
    // write error.
    error = out.error ? "cannot write the PDF file (error " + std::to_string(out.error) + ")"
                      : std::string("cannot make the PDF: ") + cairo_status_to_string(status);
    // The handle was opened without sharing, so the file can be deleted only after it is closed.
    DeleteFileW(path);
    return false;
}

} // namespace standin
