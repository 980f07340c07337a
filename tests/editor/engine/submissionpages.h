#pragma once

// Submission pages as search services serve them, for the form analysis and
// the road from the editor to a submission.

namespace vt::test {

// A directory's "add your site" page: a search form first, a form inside a
// comment and one inside a script, then the submission form (POST, relative
// action, hidden fields with character references, a category SELECT, a
// text area) and text that merely contains the word form.
inline const char *kSubmissionPage = R"(<!DOCTYPE html>
<html><head><title>Add your site &amp; more</title>
<style>.x { content: "<form action=/style>"; }</style>
<script>document.write('<form action="/scripted"><input name="s1"></form>');</script>
</head><body>
<p>The platform for every transform.</p>
<form name="search" action="/find" method="get"><input type="text" name="q" size=20><input type=submit value="Go"></form>
<!-- <form action="/old"><input name="old1"></form> -->
<form name="addurl" action="add.cgi?mode=1" METHOD="post">
 <input type="hidden" name="sid" value="a&amp;b c">
 <input type="hidden" name="lang" value='de'>
 <input type="text" name="site_title" maxlength="60" size="40" value="">
 <input type="text" name="url" maxlength="120" value="http://">
 <input type="text" name="faction" value="x action=y" title="method=get">
 <input type="text" name="a_very_long_field_name_beyond_thirty_chars" maxlength="1000">
 <input type="text" name="user_email">
 <textarea name="description" rows=4><form action="/inside-textarea"></textarea>
 <select name="cat">
  <option value="">-- choose --</option>
  <option value="10">Computers &amp; Internet</option>
  <option value="11">Business</option>
  <option value="12" selected>Arts and Crafts</option>
  <option>Travel</option>
 </select>
 <input type="radio" name="agree" value="yes">
 <input type="submit" value="Submit">
</form>
</body></html>
)";

} // namespace vt::test
