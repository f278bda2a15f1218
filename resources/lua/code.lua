 CodeList = 
 { 
m_total = 0,
}