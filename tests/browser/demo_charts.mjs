// The demo installation's charts (orvo-graph init --demo), one of every kind, with the test
// values of their tags (华东 percent-encoded in GBK), and what each one draws.
//   shapes, count: the class of its data shapes in SVG and how many there are
//   filled: the least part of each such shape's box its own pixels cover
//   labels: texts it shows
export const demoCharts = [
  { name: 'vertical bars', file: 'bars', shapes: ['bar'], count: 12, filled: 0.8,
    path: '/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB&str2=&int1=0&int2=0',
    labels: ['2026-01', '2026-12', '678', '800', '华东地区月度销售额（万元）'] },
  { name: 'horizontal bars', file: 'horizontal-bars', shapes: ['bar'], count: 4, filled: 0.8,
    path: '/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
    labels: ['华东', '西部', '8562', '9000', '各地区全年销售总额（万元）'] },
  { name: 'pie with legend', file: 'pie-legend', shapes: ['sector'], count: 6, filled: 0.3,
    path: '/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
    labels: ['远航', '(34)34.00%', '其他', '(4)4.00%', '品牌市场份额（%）'] },
  { name: 'pie with leaders', file: 'pie-leaders', shapes: ['sector'], count: 4, filled: 0.3,
    path: '/tu_dll.asp?id_tu=4&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=10&int2=0',
    labels: ['远航 (34) 37.78%', '北辰 (11) 12.22%', '主要品牌市场份额'] },
  { name: 'lines', file: 'lines', shapes: ['series'], count: 3, filled: 0.4,
    path: '/tu_dll.asp?id_tu=5&time1=2026-11-01&time2=2026-11-14&str1=&str2=&int1=0&int2=0',
    labels: ['浏览量', '访客', '新访客', '11-01', '11-14', '2000', '每日访问量'] },
];
