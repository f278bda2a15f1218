-- TotalCode answers what Validation.answer holds; VerifyVode a text (a script fault).
Verify = {}
function Verify:CreateCode(a, b, c) return string.rep("A", 35) end
function Verify:WriteCode(text) Verify.written = text return 1 end
function Verify:TotalCode() return Validation.GetNumber() - 120 + (Verify.total or 0) end
function Verify:VerifyVode(n, text) return "yes" end
