#!/usr/bin/env python3
"""Writes the mail fixtures: mail.eml (multipart/mixed holding a multipart/alternative with
a quoted-printable plain part and a base64 HTML part, a base64 Latin-1 part and an
attachment), htmlonly.eml and corrupt.eml."""
import base64

HTML = ("<html><head><style>p{}</style></head><body>"
        "<p>Read&nbsp;only when alone &amp; no plain text</p></body></html>")
LATIN = "Second part in Latin-1: na\u00efve r\u00e9sum\u00e9.\n..two dots stay\n".encode('latin-1')
ATTACHMENT = b"attached file text that is not read\n"


def b64(data):
    s = base64.b64encode(data).decode()
    return "\n".join(s[i:i + 60] for i in range(0, len(s), 60))


MAIL = f"""From: "Ann Example" <ann@example.org>
To: Bob Reader <bob@example.org>, Carol <carol@example.org>
Cc: Dave <dave@example.org>, eve@example.org
Bcc: frank@example.org
Subject: =?UTF-8?Q?Caf=C3=A9_meeting?=
Date: Mon, 7 Dec 2026 10:00:00 +0000
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="outer"

This is a multi-part message in MIME format.

--outer
Content-Type: multipart/alternative; boundary="inner"

--inner
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: quoted-printable

Hello Bob,
the caf=C3=A9 opens at nine. This line is long enough that it has to be wra=
pped by the encoder.
.
A line above held a single dot.

--inner
Content-Type: text/html; charset=UTF-8
Content-Transfer-Encoding: base64

{b64(HTML.encode())}
--inner--

--outer
Content-Type: text/plain; charset=ISO-8859-1
Content-Transfer-Encoding: base64

{b64(LATIN)}
--outer
Content-Type: text/plain; name="notes.txt"
Content-Disposition: attachment; filename="notes.txt"
Content-Transfer-Encoding: base64

{b64(ATTACHMENT)}
--outer--
"""

HTML_ONLY = f"""From: ann@example.org
To: bob@example.org
Subject: HTML only
MIME-Version: 1.0
Content-Type: multipart/alternative; boundary="b"

--b
Content-Type: text/html; charset=UTF-8
Content-Transfer-Encoding: base64

{b64(HTML.encode())}
--b--
"""

open('mail.eml', 'w', newline='\r\n').write(MAIL)
open('htmlonly.eml', 'w', newline='\r\n').write(HTML_ONLY)
open('corrupt.eml', 'wb').write(b"\x00\x01\x02\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe")
